#!/usr/bin/env bash
# A display or a session bus that does not answer while the game starts
# (its process stopped, as a debugger, a suspended session or a swapping
# machine leaves it) does not hold the game for ever: SDL's start, which
# waits on both without a bound, is given up on 5 s after the start. The
# game then goes on without a window, as where the display cannot be
# reached: the graphics error, exit code 1, and one line saying why; a
# Ctrl-C (SIGINT) meanwhile ends it within a second.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# A process stopped here goes on again however the test ends, so that the
# cleanup can end it.
STOPPED_PID=
trap 'if [ -n "$STOPPED_PID" ]; then kill -CONT "$STOPPED_PID" 2>/dev/null || true; fi; e2e_cleanup' EXIT
export SDL_AUDIODRIVER=dummy
graphics_error='BGI Error: Graphics not initialized (use InitGraph)\r\n'
stalled_line="pulvaneta: no window for the game: SDL's start did not end within 5 s (the display or the session bus does not answer)"

# Milliseconds since the time stamp $1.
ms_since() { python3 -c "import time; print(round((time.time() - $1) * 1000))"; }

# The game started with PROCESS stopped, reading INPUT (default
# /dev/null), ended by itself: within 7.5 s of its start, with the graphics
# error and the line. WHAT names the case.
expect_given_up() {
  local process=$1 what=$2 input=${3:-/dev/null} started ended_ms
  STOPPED_PID=$process
  kill -STOP "$process"
  started=$(date +%s.%N)
  e2e_start_game "$input"
  e2e_wait_game 12
  ended_ms=$(ms_since "$started")
  kill -CONT "$process"
  STOPPED_PID=
  e2e_note "$what: the game ended $ended_ms ms after its start"
  [ "$ended_ms" -le 7500 ] || e2e_fail "$what: the game ended $ended_ms ms after its start"
  [ "$GAME_RC" = 1 ] || e2e_fail "$what: exit code $GAME_RC, not 1"
  e2e_ends_with "$E2E_TMP/stdout" "$graphics_error" "$what"
  [ "$(cat "$E2E_TMP/stderr")" = "$stalled_line" ] ||
    e2e_fail "$what: standard error: $(cat "$E2E_TMP/stderr")"
}

e2e_start_xvfb
expect_given_up "$XVFB_PID" "the X server stopped"

# Ctrl-C while the start waits for the stopped server.
STOPPED_PID=$XVFB_PID
kill -STOP "$XVFB_PID"
e2e_start_game
sleep 2
interrupted=$(date +%s.%N)
kill -INT "$GAME_PID"
e2e_wait_game 10
interrupt_ms=$(ms_since "$interrupted")
kill -CONT "$XVFB_PID"
STOPPED_PID=
e2e_note "the X server stopped: the game ended $interrupt_ms ms after SIGINT, code $GAME_RC"
[ "$interrupt_ms" -le 1000 ] || e2e_fail "SIGINT in the stalled start: the game ended after $interrupt_ms ms"
# The program takes the interrupt at its next wait, after the window that
# did not come: the graphics error.
[ "$GAME_RC" = 1 ] || e2e_fail "SIGINT in the stalled start: exit code $GAME_RC, not 1"

# The session bus, which SDL's own start connects to, stopped: libdbus
# would wait 25 s for its answer. The sound output's open comes after that
# connection: the probe finds none, and the prompt is answered P.
if [ -z "$BUS_PID" ]; then
  e2e_start_session_bus
fi
printf p >"$E2E_TMP/answer"
expect_given_up "$BUS_PID" "the session bus stopped" "$E2E_TMP/answer"
grep -qF ' Zvukova karta nie je zavedena.' "$E2E_TMP/stdout" ||
  e2e_fail "the session bus stopped: no prompt: $(cat -v "$E2E_TMP/stdout")"
echo "PASS"
