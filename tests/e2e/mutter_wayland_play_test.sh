#!/usr/bin/env bash
# The play test (desktop_play.sh) in GNOME's mutter, nested on an X server,
# the game's window on Wayland itself with libdecor's frame, as
# SDL_VIDEODRIVER=wayland asks. The game's cursor must follow the pointer
# from its first motion.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_nested mutter
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
# Not checked here: the cursor under a pointer that stands still while the
# window goes to full screen and back. mutter 43 sends the window no enter
# and no motion until the pointer moves, and a Wayland client cannot ask
# where the pointer is.
PLAY_POINTER_UNTOLD_AFTER_CHANGE="mutter tells a Wayland window nothing of a pointer that stands still"
play_on_desktop "Wayland in mutter" env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
echo "PASS"
