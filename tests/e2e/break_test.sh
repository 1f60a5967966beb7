#!/usr/bin/env bash
# Ctrl-C while the window is open, pressed in the window or sent as SIGINT
# (Ctrl-C on the terminal): the game stops as at Ctrl-Break, with "^C" and
# exit code 255, and its standard output is exactly the predicted bytes.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb
xdotool mousemove 5 1020
export SDL_AUDIODRIVER=dummy
e2e_expect interrupted break
[ "$(e2e_expected_exit interrupted)" = 255 ] || e2e_fail "the expected run did not end with 255"

# HOW: a command that interrupts the running game.
check_interrupt() {
  local how=$1
  e2e_start_game
  e2e_find_window
  e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
  eval "$how"
  e2e_wait_game 5
  [ "$GAME_RC" = 255 ] || e2e_fail "$how: exit code $GAME_RC, not 255"
  e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/interrupted.console" "$how: standard output"
  e2e_ends_with "$E2E_TMP/stdout" '^C\r\n' "$how: standard output"
}

e2e_expect start
check_interrupt 'e2e_keys ctrl+c'
check_interrupt 'kill -INT "$GAME_PID"'
echo "PASS"
