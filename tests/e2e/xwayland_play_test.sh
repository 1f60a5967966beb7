#!/usr/bin/env bash
# The play test (desktop_play.sh) in Weston, the game's window on Xwayland,
# as a Wayland desktop runs it by default.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_weston
PLAY_KEYS_WINDOW=$STACK_WESTON_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
# Known fault, still open: back from full screen, Weston's window manager
# gives the window a size that runs off the output.
PLAY_NO_RETURN_FROM_FULL_SCREEN="Weston's Xwayland window comes back too large"
play_on_desktop "Xwayland in Weston" env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
echo "PASS"
