#!/usr/bin/env bash
# SIGTERM and SIGHUP (a terminal closed, a session ended) in every loop of
# the game: at the start-up prompt, in the main loop, with the pointer on a
# push button, with the About box open, and while a release is awaited. The
# game ends at once by the signal, and its terminal is left in the modes it
# had.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
e2e_start_xvfb


e2e_expect start
e2e_expect about wait 300 click about wait 300 move 200 150

# LOOP: starts the game on a terminal and brings it into that loop.
start_in() {
  local loop=$1
  xdotool mousemove 5 1020
  if [ "$loop" = prompt ]; then
    DISPLAY= SDL_AUDIODRIVER=no-such-driver pty_start
    pty_wait_for_output '  P = pokracovat'
    pty_wait_for_modes raw
    return
  fi
  SDL_AUDIODRIVER=dummy pty_start
  e2e_find_window
  e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
  e2e_enter_loop "$loop"
}

for signal in TERM HUP; do
  number=$(kill -l "$signal")
  for loop in prompt main button about release; do
    start_in "$loop"
    kill -s "$signal" "$GAME_PID"
    pty_wait 5
    xdotool mouseup 1
    [ "$GAME_RC" = $((128 + number)) ] ||
      e2e_fail "SIG$signal in the $loop loop: exit code $GAME_RC, not $((128 + number))"
    pty_modes_restored "SIG$signal in the $loop loop"
  done
done
echo "PASS"
