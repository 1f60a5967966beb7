#!/usr/bin/env bash
# The play test (desktop_play.sh) in sway, nested on an X server (its X11
# backend, drawn without a GPU), the game's window on its Xwayland, as that
# desktop runs an X11 program, then on Wayland itself. The game runs as
# sway's user, from a copy of its folder that user can read.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_need sway
stacks_game_for_every_user
stacks_start_nested sway
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
play_on_desktop "Xwayland in sway" "${STACK_AS_USER[@]}" env DISPLAY="$STACK_XWAYLAND_DISPLAY" \
  ./pulvaneta

stacks_restart_nested sway
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=
play_on_desktop "Wayland in sway" "${STACK_AS_USER[@]}" env -u DISPLAY SDL_VIDEODRIVER=wayland \
  ./pulvaneta
echo "PASS"
