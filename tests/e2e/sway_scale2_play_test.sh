#!/usr/bin/env bash
# The play test (desktop_play.sh) in sway, nested on an X server, with an
# output of 2560 x 2048 pixels at scale 2 (1280 x 1024 points): the game's
# window on its Xwayland, then on Wayland itself, as sway's user (see
# sway_play_test.sh).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_need sway
stacks_game_for_every_user
stacks_start_nested sway 2560 2048 2
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
# sway tiles the window over the whole output. Its Xwayland's screen is in
# points (1280 x 1024), each pixel drawn as 2 x 2 of the output's: the
# tiled window of less than 1280 x 1024 shows the screen at 1 there, 2 on
# the output.
PLAY_WINDOW_SCALE=2
play_on_desktop "Xwayland in sway at scale 2" "${STACK_AS_USER[@]}" \
  env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta

stacks_restart_nested sway 2560 2048 2
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=
# On Wayland the tiled window's 2552 x 1994 pixels take the screen at 3.
PLAY_WINDOW_SCALE=3
play_on_desktop "Wayland in sway at scale 2" "${STACK_AS_USER[@]}" env -u DISPLAY \
  SDL_VIDEODRIVER=wayland ./pulvaneta
echo "PASS"
