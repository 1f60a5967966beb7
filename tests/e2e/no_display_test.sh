#!/usr/bin/env bash
# No display at all: the game cannot open its window, and stops at the first
# drawing with the graphics error and exit code 1, whether SDL picks its video
# driver itself (and would fall back to one that shows nothing) or is told to
# use X11. Standard output, a pipe, holds exactly the predicted bytes. Without
# a sound output the start-up prompt comes first and takes its answer from
# standard input.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

graphics_error='BGI Error: Graphics not initialized (use InitGraph)\r\n'

# NAME STDIN_FILE: runs the game once and checks it against the expected run NAME.
check_run() {
  local name=$1 input=$2
  e2e_start_game "$input"
  e2e_wait_game 10
  [ "$GAME_RC" = 1 ] || e2e_fail "$name: exit code $GAME_RC, not 1"
  [ "$(e2e_expected_exit "$name")" = 1 ] || e2e_fail "$name: the expected run did not end with 1"
  e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/$name.console" "$name: standard output"
  e2e_ends_with "$E2E_TMP/stdout" "$graphics_error" "$name: standard output"
}

e2e_expect card --no-window
export SDL_AUDIODRIVER=dummy
check_run card /dev/null
SDL_VIDEODRIVER=x11 check_run card /dev/null

printf p >"$E2E_TMP/answer"
e2e_expect speaker --no-window --no-audio type p
SDL_AUDIODRIVER=no-such-driver check_run speaker "$E2E_TMP/answer"
echo "PASS"
