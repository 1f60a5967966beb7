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
# Not played here: back from full screen, Weston 10's window manager for
# Xwayland puts the window 32 pixels up and left of where it was (its
# frame's shadow), partly off the output, and takes no move from the client;
# the rest of the play goes on in full screen.
PLAY_NO_RETURN_FROM_FULL_SCREEN="Weston's window manager puts the window back off the output"
play_on_desktop "Xwayland in Weston" env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
echo "PASS"
