#!/usr/bin/env bash
# A move played with the real pointer in the real window: a click on tile 88,
# in the extra cell, slides it left into the hole, leaves the extra cell black
# and counts 1, as the scripted host predicts pixel for pixel; the game then
# idles without burning the CPU, and Escape ends it with code 0 and the
# predicted bytes on standard output. Then a press dragged out of the window
# and released there.
#
# All of it twice: with the X11 shortcut (the wait on the display's socket,
# the motions taken past SDL, the small updates), then with
# PULVANETA_X11_SHORTCUT=0, through SDL alone, as every player on Wayland or
# KMS is.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
e2e_start_xvfb

# Screen pixel X Y is the window's 2 x 2 block at (2X, 2Y).
scale=2

xdotool mousemove 5 1020
e2e_expect start
e2e_expect moved wait 300 click tile88
e2e_expect quit wait 300 click tile88 wait 300 escape
read -r tile_x tile_y < <(e2e_point tile88)
e2e_expect dragged wait 300 press tile88 wait 300 move "$tile_x" 479 wait 300 \
  release "$tile_x" 479 wait 300 click tile88

# The prediction itself shows the move where it should: tile 88's face in
# the hole's cell (290, 410), the extra cell (330, 410) black, the counter
# after "Posuny: " changed.
light_blue=85,85,255
[ "$(e2e_pixel "$E2E_TMP/start.ppm" 366 446)" = $light_blue ] || e2e_fail "no tile 88 at the start"
[ "$(e2e_pixel "$E2E_TMP/start.ppm" 326 446)" = 0,0,0 ] || e2e_fail "no hole at the start"
[ "$(e2e_pixel "$E2E_TMP/moved.ppm" 326 446)" = $light_blue ] || e2e_fail "the tile is not in the hole"
[ "$(e2e_pixel "$E2E_TMP/moved.ppm" 366 446)" = 0,0,0 ] || e2e_fail "the extra cell is not black"
counter_changes=$(e2e_pixels differences "$E2E_TMP/start.ppm" "$E2E_TMP/moved.ppm" \
  --region 80x30+500+40)
[ "$counter_changes" -gt 0 ] || e2e_fail "the counter at (500, 40) did not change"

export SDL_AUDIODRIVER=dummy

# PATH: one pass of the play, on the path the environment chose, named PATH.
play() {
  local path=$1
  e2e_note "The play, $path:"
  xdotool mousemove 5 1020
  e2e_start_game
  e2e_find_window
  e2e_window_size
  [ "$WINDOW_WIDTH" = $((640 * scale)) ] ||
    e2e_fail "$path: the window is $WINDOW_WIDTH wide, not scale $scale"
  e2e_expect_frame "$E2E_TMP/start.shot.ppm" start $scale

  e2e_move_to $(e2e_point tile88) $scale
  sleep 0.3
  xdotool click 1
  e2e_expect_frame "$E2E_TMP/moved.shot.ppm" moved $scale

  # Still, after the move: a few seconds of idling cost below 1 % of a core.
  sleep 1
  share=$(cpu_share_over 3)
  e2e_note "CPU while idle, $path: $((share / 100)).$(printf %02d $((share % 100))) % of a core"
  [ "$share" -lt 100 ] || e2e_fail "$path: the idle game used $share/100 % of a core"

  e2e_keys Escape
  e2e_expect_quit_end "Escape"

  # A press on tile 88, the pointer taken out of the window below it while the
  # button is held, and the release out there: the window keeps the pointer
  # while a button is down, so the game sees the motion (at the screen's last
  # row) and the release, and then takes the next click as ever.
  xdotool mousemove 5 1020
  e2e_start_game
  e2e_find_window
  e2e_expect_frame "$E2E_TMP/start.shot.ppm" start $scale
  e2e_move_to "$tile_x" "$tile_y" $scale
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  # 20 window pixels below the window's last row, still on the screen.
  xdotool mousemove --window "$WINDOW" $((tile_x * scale + 1)) $((480 * scale + 20))
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
  e2e_click_at "$tile_x" "$tile_y"
  e2e_expect_frame "$E2E_TMP/dragged.shot.ppm" dragged $scale
  e2e_keys Escape
  e2e_wait_game 10
  [ "$GAME_RC" = 0 ] || {
    cat "$E2E_TMP/stderr" >&2
    e2e_fail "$path: after the drag out of the window: exit code $GAME_RC"
  }
}

unset PULVANETA_X11_SHORTCUT
play "with the X11 shortcut"
export PULVANETA_X11_SHORTCUT=0
play "through SDL alone"
echo "PASS"
