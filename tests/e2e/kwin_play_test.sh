#!/usr/bin/env bash
# The play test (desktop_play.sh) in KDE's KWin, nested on an X server, the
# game's window on its Xwayland, as that desktop runs an X11 program, then
# on Wayland itself.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_nested kwin
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
play_on_desktop "Xwayland in kwin" env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta

# The same with the window on Wayland itself, as SDL_VIDEODRIVER=wayland
# asks. The compositor sends no motion while the pointer stands still and
# the window changes under it: the cursor after Alt+Enter waits for a move.
stacks_restart_nested kwin
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=
PLAY_POINTER_UNTOLD_AFTER_CHANGE="kwin tells a Wayland client nothing of a pointer that does not move"
play_on_desktop "Wayland in kwin" env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
echo "PASS"
