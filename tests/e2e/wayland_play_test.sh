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

# SDL's own way of drawing there (a GL texture), which also runs where the
# compositor has no shared memory to offer.
stacks_cleanup
STACK_PIDS=()
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
stacks_start_weston
PLAY_KEYS_WINDOW=$STACK_WESTON_WINDOW
play_on_desktop "Wayland in Weston, drawn by SDL" env -u DISPLAY SDL_VIDEODRIVER=wayland \
  PULVANETA_WAYLAND_SHM=0 ./pulvaneta

# Outputs at scale 2: the window is sized in the output's pixels, whatever
# coordinates the window system gives it, at the largest whole number of
# output pixels per screen pixel at which the screen and the room left for
# the frame and panels (16 x 96 points, 32 x 192 pixels) fit: 3 on
# 2560 x 2048, and 1 on 1400 x 1100 (700 x 550 points, where twice the
# screen's 480 rows and the room do not fit the 1100).
play_at_scale_2() {
  local width=$1 height=$2 wanted=$3 drawn_by=${4:-}
  stacks_cleanup
  STACK_PIDS=()
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  stacks_start_weston "$width" "$height" 2
  PLAY_WHAT="Wayland in Weston, ${width}x$height at scale 2${drawn_by:+, drawn by SDL}"
  e2e_start_in "$GAME_DIR" /dev/null env -u DISPLAY SDL_VIDEODRIVER=wayland \
    PULVANETA_WAYLAND_SHM="${drawn_by:+0}" ./pulvaneta
  play_find_screen start
  [ -n "$drawn_by" ] || play_expect_no_gpu_driver
  e2e_note "$PLAY_WHAT: the screen at scale $SHOT_SCALE at $SHOT_X,$SHOT_Y"
  [ "$SHOT_SCALE" = "$wanted" ] ||
    e2e_fail "$PLAY_WHAT: the screen is drawn at scale $SHOT_SCALE, not $wanted"
  [ $((SHOT_X + 640 * SHOT_SCALE)) -le "$width" ] && [ $((SHOT_Y + 480 * SHOT_SCALE)) -le "$height" ] ||
    e2e_fail "$PLAY_WHAT: the screen runs off the output"
  play_keys Escape
  e2e_wait_game 10
  [ "$GAME_RC" = 0 ] || e2e_fail "$PLAY_WHAT: exit code $GAME_RC after Escape"
}
play_at_scale_2 1400 1100 1
play_at_scale_2 2560 2048 3
# SDL 2's own window surface keeps the size it was first made at, and shows
# the screen cropped in a window made smaller: the window keeps SDL's size
# there (640 x 480 points, 2 pixels a screen pixel).
play_at_scale_2 1400 1100 2 sdl
echo "PASS"
