#!/usr/bin/env bash
# A standard output that cannot be written to: closed, a pipe whose reader
# is gone before the first line, or one whose reader left after the first
# byte, so that the exit lines after play fail. The game neither crashes nor
# hangs: it ends with the device's write fault, exit code 160, and a
# terminal on standard input is left in the modes it had.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
export SDL_AUDIODRIVER=dummy

# Runs COMMAND (in the game folder) with a time limit; sets GAME_RC.
run_limited() {
  GAME_RC=0
  (cd "$GAME_DIR" && timeout 10 "$@") </dev/null 2>/dev/null || GAME_RC=$?
  [ "$GAME_RC" != 124 ] || e2e_fail "$*: still running after 10 s"
}

unset DISPLAY
run_limited sh -c 'exec ./pulvaneta >&-'
[ "$GAME_RC" = 160 ] || e2e_fail "standard output closed: exit code $GAME_RC, not 160"
run_limited sh -c 'exec ./pulvaneta <&- >&- 2>&-'
[ "$GAME_RC" = 160 ] || e2e_fail "all three closed: exit code $GAME_RC, not 160"
run_limited python3 -c '
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
sys.exit(subprocess.call(["./pulvaneta"], stdout=writer))'
[ "$GAME_RC" = 160 ] || e2e_fail "a pipe without a reader: exit code $GAME_RC, not 160"

e2e_start_xvfb
xdotool mousemove 5 1020
# The reader takes one byte of the first line and goes; the game plays on
# until Escape, and then cannot write its exit lines.
mkfifo "$E2E_TMP/out"
head -c 1 <"$E2E_TMP/out" >/dev/null &
READER_PID=$!
(cd "$GAME_DIR" && exec ./pulvaneta) </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/stderr" &
GAME_PID=$!
wait "$READER_PID" || true
READER_PID=
e2e_find_window
e2e_keys Escape
for _ in $(seq 100); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null && e2e_fail "the reader gone: still running 10 s after Escape"
GAME_RC=0
wait "$GAME_PID" || GAME_RC=$?
GAME_PID=
[ "$GAME_RC" = 160 ] || e2e_fail "the reader gone during play: exit code $GAME_RC, not 160"

pty_start closed
pty_wait 10
[ "$GAME_RC" = 160 ] || e2e_fail "standard output closed on a terminal: exit code $GAME_RC, not 160"
pty_modes_restored "standard output closed on a terminal"
echo "PASS"
