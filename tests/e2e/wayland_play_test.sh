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

# An output of 2560 x 2048 at scale 2: the window is sized in the output's
# points, and drawn in its pixels, so the game's screen fits it as on
# 1280 x 1024, drawn twice as large in pixels.
stacks_cleanup
STACK_PIDS=()
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
stacks_start_weston 2560 2048 2
PLAY_WHAT="Wayland in Weston at scale 2"
e2e_start_in "$GAME_DIR" /dev/null env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
play_find_screen start
e2e_note "$PLAY_WHAT: the screen at scale $SHOT_SCALE at $SHOT_X,$SHOT_Y"
[ "$SHOT_SCALE" = 2 ] || e2e_fail "$PLAY_WHAT: the screen is drawn at scale $SHOT_SCALE, not 2"
play_keys Escape
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "$PLAY_WHAT: exit code $GAME_RC after Escape"
echo "PASS"
