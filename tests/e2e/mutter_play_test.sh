#!/usr/bin/env bash
# The play test (desktop_play.sh) in GNOME's mutter, nested on an X server, the
# game's window on its Xwayland, as that desktop runs an X11 program (on
# Wayland itself: mutter_wayland_play_test).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_nested mutter
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
play_on_desktop "Xwayland in mutter" env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
echo "PASS"
