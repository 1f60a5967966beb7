#!/usr/bin/env bash
# The play test (desktop_play.sh) in KDE's KWin, nested on an X server, with
# an output of 2560 x 2048 pixels at scale 2 (1280 x 1024 points): the
# game's window on its Xwayland, then on Wayland itself.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_nested kwin 2560 2048 2
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
# KWin 5.27 gives its Xwayland a screen in points (1280 x 1024) and draws
# each of its pixels as 2 x 2 of the output's: the window of 640 x 480 that
# fits there with the room for the frame and panels shows at 2.
PLAY_WINDOW_SCALE=2
play_on_desktop "Xwayland in kwin at scale 2" env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta

stacks_restart_nested kwin 2560 2048 2
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=
# A Wayland window is sized in the output's pixels with room for the frame
# and panels (32 x 192 pixels there): 3.
PLAY_WINDOW_SCALE=3
PLAY_POINTER_UNTOLD_AFTER_CHANGE="kwin tells a Wayland client nothing of a pointer that does not move"
play_on_desktop "Wayland in kwin at scale 2" env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
echo "PASS"
