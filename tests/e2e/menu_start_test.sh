#!/usr/bin/env bash
# Started as a desktop menu starts it: no controlling terminal (setsid),
# standard input /dev/null, and no sound output (ALSA pointed at a card that
# is not there, and no sound server). The start-up question shows in the game's
# window as the PC's text screen, as the scripted host's text screen of the
# same bytes says, and the window's keys answer it: K ends with code 0, P
# goes on to the game in the same window (Escape: 0), Ctrl+C ends with "^C"
# and 255. Standard output holds the expected bytes each time, and standard
# error holds no line of ALSA's library.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb
command -v setsid >/dev/null || e2e_fail "setsid is missing (package util-linux)"
xdotool mousemove 5 1020

# The machine's own sound, whatever it has, is out of reach: only ALSA, its
# default device on a card that does not exist (which its library would
# complain about on standard error), and no sound server it could reach.
export SDL_AUDIODRIVER=alsa ALSA_CARD=no-such-card
mkdir -m 700 "$E2E_TMP/runtime"
export XDG_RUNTIME_DIR=$E2E_TMP/runtime
unset PULSE_SERVER PIPEWIRE_REMOTE

e2e_expect asked --no-audio --keys-instead eof
e2e_expect declined --no-audio --keys-instead eof key 120 key 107
e2e_expect speaker --no-audio --keys-instead eof key 112
e2e_expect played --no-audio --keys-instead eof key 112 wait 1000 escape
e2e_expect interrupted --no-audio --keys-instead eof break
[ "$(e2e_expected_exit declined)" = 0 ] || e2e_fail "the expected run declined did not end with 0"
[ "$(e2e_expected_exit played)" = 0 ] || e2e_fail "the expected run played did not end with 0"
[ "$(e2e_expected_exit interrupted)" = 255 ] ||
  e2e_fail "the expected run interrupted did not end with 255"

# Starts the game as the menu does and waits for the question in its window.
start_from_menu() {
  e2e_start_in "$GAME_DIR" /dev/null setsid ./pulvaneta
  e2e_find_window
  e2e_expect_frame "$E2E_TMP/shot.ppm" asked 2
}

# NAME CODE: the game ended with CODE, its output that of the expected run
# NAME, and nothing of ALSA's on standard error.
check_end() {
  local name=$1 code=$2
  e2e_wait_game 10
  [ "$GAME_RC" = "$code" ] || e2e_fail "$name: exit code $GAME_RC, not $code"
  e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/$name.console" "$name: standard output"
  if grep -q 'ALSA lib' "$E2E_TMP/stderr"; then
    cat "$E2E_TMP/stderr" >&2
    e2e_fail "$name: ALSA's library wrote to standard error"
  fi
}

start_from_menu
e2e_keys x k
check_end declined 0

start_from_menu
e2e_keys p
e2e_expect_frame "$E2E_TMP/shot.ppm" speaker 2
e2e_keys Escape
check_end played 0

start_from_menu
e2e_keys ctrl+c
check_end interrupted 255
echo "PASS"
