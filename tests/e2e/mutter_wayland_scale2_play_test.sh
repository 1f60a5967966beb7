#!/usr/bin/env bash
# The play test (desktop_play.sh) in GNOME's mutter, nested on an X server,
# with an output of 2560 x 2048 pixels at scale 2 (1280 x 1024 points), the
# game's window on Wayland itself, as SDL_VIDEODRIVER=wayland asks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_nested mutter 2560 2048 2
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
# A Wayland window is sized in the output's pixels with room for the frame
# and panels (32 x 192 pixels there): 3.
PLAY_WINDOW_SCALE=3
PLAY_POINTER_UNTOLD_AFTER_CHANGE="mutter tells a Wayland window nothing of a pointer that stands still"
play_on_desktop "Wayland in mutter at scale 2" env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
echo "PASS"
