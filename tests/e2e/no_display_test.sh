#!/usr/bin/env bash
# No display at all: the game cannot open its window, and stops at the first
# drawing with the graphics error and exit code 1, whether SDL picks its video
# driver itself (and would fall back to one that shows nothing) or is told to
# use X11. Standard output, a pipe, holds exactly the predicted bytes. Without
# a sound output the start-up prompt comes first and takes its answer from
# standard input, or, with nothing there to read and no window to ask in,
# ends the game with "^C" and 255. Standard error says why there is no window.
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

# Standard error says why there is no window, beside the program's report.
no_display='no display: neither DISPLAY nor WAYLAND_DISPLAY is set'
grep -qxF "pulvaneta: no window for the game: $no_display" "$E2E_TMP/stderr" || {
  cat "$E2E_TMP/stderr" >&2
  e2e_fail "standard error does not say why graphics could not start"
}

# Standard input with nothing at all, and no window to ask in: the end of
# input ends the game at the prompt, and standard error says why.
e2e_expect ended --no-window --no-audio --keys-instead eof
SDL_AUDIODRIVER=no-such-driver e2e_start_game /dev/null
e2e_wait_game 10
[ "$GAME_RC" = 255 ] || e2e_fail "nothing to read: exit code $GAME_RC, not 255"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/ended.console" "nothing to read: standard output"
e2e_ends_with "$E2E_TMP/stdout" '^C\r\n' "nothing to read: standard output"
grep -qxF "pulvaneta: no window for the start-up question: $no_display" "$E2E_TMP/stderr" || {
  cat "$E2E_TMP/stderr" >&2
  e2e_fail "standard error does not say why nobody was asked"
}
echo "PASS"
