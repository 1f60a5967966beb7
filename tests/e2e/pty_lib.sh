# shellcheck shell=bash
# The game on a terminal of its own, for the end-to-end tests that need one:
# started from its folder as a shell starts a command in the foreground, keys
# typed on that terminal, and after the end its exit code and whether the
# terminal's modes are as before the start. Source after lib.sh, after
# e2e_init.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PTY_RUNS=0

# Starts the game on a new terminal: STDOUT is terminal (default), closed, or
# a file. Sets GAME_PID, PTY_STATE; extra arguments are the command (default
# ./pulvaneta, in GAME_DIR). PTY_OPTIONS: more options of pty_run.py.
pty_start() {
  local stdout=${1:-terminal}
  shift || true
  [ $# -gt 0 ] || set -- ./pulvaneta
  PTY_RUNS=$((PTY_RUNS + 1))
  PTY_STATE=$E2E_TMP/pty.$PTY_RUNS
  mkdir -p "$PTY_STATE"
  (cd "$GAME_DIR" && exec python3 "$E2E_DIR/pty_run.py" "$PTY_STATE" --stdout "$stdout" ${PTY_OPTIONS:-} -- "$@") &
  # lib.sh stops it at the end, whatever happens.
  READER_PID=$!
  local _
  for _ in $(seq 100); do
    [ -f "$PTY_STATE/pid" ] && break
    sleep 0.05
  done
  [ -f "$PTY_STATE/pid" ] || e2e_fail "the game did not start on its terminal"
  GAME_PID=$(cat "$PTY_STATE/pid")
}

# Types the bytes of printf FORMAT on the game's terminal.
pty_type() {
  # shellcheck disable=SC2059
  printf "$1" >"$PTY_STATE/input"
}

# Waits up to SECONDS for the game to end; sets GAME_RC.
pty_wait() {
  local seconds=${1:-10} _
  for _ in $(seq $((seconds * 20))); do
    [ -f "$PTY_STATE/rc" ] && break
    sleep 0.05
  done
  [ -f "$PTY_STATE/rc" ] || e2e_fail "the game did not end within $seconds s"
  GAME_RC=$(cat "$PTY_STATE/rc")
  GAME_PID=
  wait "$READER_PID" || true
  READER_PID=
}

# Fails unless the terminal's modes are as they were before the game started.
pty_modes_restored() {
  local modes
  modes=$(cat "$PTY_STATE/modes")
  [ "$modes" = restored ] || e2e_fail "$1: the terminal was left changed: $modes"
}

# The terminal's modes while the game runs, from the terminal's side: "raw"
# when keys come one by one without echo, else "cooked".
pty_modes_now() {
  local settings
  settings=$(stty -a <"/proc/$GAME_PID/fd/0")
  if grep -qw -- -icanon <<<"$settings" && grep -qw -- -echo <<<"$settings"; then
    echo raw
  else
    echo cooked
  fi
}

# Fails unless the transcript ends with the bytes of printf FORMAT (a line end
# written by the game shows as CR CR LF: the terminal adds a CR to each LF).
pty_transcript_ends_with() {
  e2e_ends_with "$PTY_STATE/transcript" "$1" "$2"
}

# The CPU time in nanoseconds that the game has used, read from its CPU-time
# clock: unlike a sum over its threads now alive, it keeps the time of
# threads that have ended (SDL's audio thread ends when the output rests).
cpu_ns() {
  python3 -c '
import ctypes, sys, time
libc = ctypes.CDLL(None, use_errno=True)
clock = ctypes.c_int()
if libc.clock_getcpuclockid(int(sys.argv[1]), ctypes.byref(clock)) != 0:
    sys.exit("no CPU clock for the game")
print(time.clock_gettime_ns(clock.value))
' "$GAME_PID" || e2e_fail "the game's CPU time cannot be read"
}

# The game's CPU share over SECONDS, in hundredths of a per cent of one core.
# A clock that went back is a fault of the measurement, never a pass.
cpu_share_over() {
  local seconds=$1 before after
  before=$(cpu_ns)
  sleep "$seconds"
  after=$(cpu_ns)
  [ "$after" -ge "$before" ] || e2e_fail "the game's CPU time went back: $before ns, then $after ns"
  echo $(((after - before) / (seconds * 100000)))
}

# Waits up to SECONDS (default 10) until the transcript holds the bytes of
# printf FORMAT.
pty_wait_for_output() {
  local format=$1 seconds=${2:-10} wanted _
  # shellcheck disable=SC2059
  wanted=$(printf "$format")
  for _ in $(seq $((seconds * 20))); do
    grep -qF -- "$wanted" "$PTY_STATE/transcript" 2>/dev/null && return 0
    sleep 0.05
  done
  e2e_fail "the terminal did not show \"$format\" within $seconds s: $(cat -v "$PTY_STATE/transcript")"
}

# Waits up to SECONDS (default 10) until the game's terminal is in MODES
# (raw or cooked, as pty_modes_now tells them).
pty_wait_for_modes() {
  local wanted=$1 seconds=${2:-10} _
  for _ in $(seq $((seconds * 20))); do
    [ "$(pty_modes_now)" = "$wanted" ] && return 0
    sleep 0.05
  done
  e2e_fail "the terminal was not $wanted within $seconds s"
}
