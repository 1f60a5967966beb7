#!/usr/bin/env bash
# The play test (desktop_play.sh) in Weston, the game's window on Wayland
# itself, as SDL_VIDEODRIVER=wayland asks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_weston
PLAY_KEYS_WINDOW=$STACK_WESTON_WINDOW
play_on_desktop "Wayland in Weston" env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
echo "PASS"
