#!/usr/bin/env bash
# The game's figures on the desktops of the end-to-end tests, each started
# here (tests/e2e/stacks.sh): the bare X server, Xwayland in Weston and
# Wayland in Weston, on a 1280 x 1024 screen. For each: the start-up (from
# the start of the game to its start screen on the display, read every
# tenth of a second or so), CPU at rest and while the pointer moves 160
# times a second, and the peak memory; ROUNDS rounds (default 3), medians.
# Prints a table, and fails when Wayland's CPU while the pointer moves is
# over its limit (DESKTOPS_NO_LIMITS=1: never). DESKTOPS_SECONDS: each CPU
# figure's span (default 5).
# Usage: tests/perf/desktops.sh GAME_DIR BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/../e2e/stacks.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
rounds=${ROUNDS:-3}
e2e_expect start

# Where the start screen shows on the X server in STACK_X_DISPLAY; sets
# FOUND ("SCALE X Y") and STARTED_MS.
wait_for_start() {
  local began=$1 _
  FOUND=none
  for _ in $(seq 200); do
    stacks_screenshot "$E2E_TMP/desktop.ppm"
    FOUND=$(python3 "$here/../e2e/screen_find.py" "$E2E_TMP/desktop.ppm" "$E2E_TMP/start.ppm")
    [ "$FOUND" != none ] && break
    sleep 0.05
  done
  [ "$FOUND" != none ] || e2e_fail "the start screen did not show"
  STARTED_MS=$(python3 -c "import time; print(round((time.time() - $began) * 1000))")
}

one_round() {
  local desktop=$1 began
  case $desktop in
    x11)
      e2e_start_xvfb
      STACK_X_DISPLAY=$DISPLAY
      began=$(stacks_now)
      e2e_start_game
      ;;
    xwayland)
      stacks_start_weston
      began=$(stacks_now)
      e2e_start_in "$GAME_DIR" /dev/null env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
      ;;
    wayland)
      stacks_start_weston
      began=$(stacks_now)
      e2e_start_in "$GAME_DIR" /dev/null env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
      ;;
  esac
  wait_for_start "$began"
  local figures
  figures=$(DISPLAY=$STACK_X_DISPLAY python3 "$here/desktops.py" "$GAME_PID" $FOUND \
    --seconds "${DESKTOPS_SECONDS:-5}")
  echo "$desktop $STARTED_MS $figures $FOUND" >>"$E2E_TMP/rounds"
  kill "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
  stacks_cleanup
  STACK_PIDS=()
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

for _ in $(seq "$rounds"); do
  for desktop in x11 xwayland wayland; do one_round "$desktop"; done
done
python3 - "$E2E_TMP/rounds" "${DESKTOPS_NO_LIMITS:-}" <<'PY'
import collections, statistics, sys
# Wayland's window drawn through SDL's GL texture took 20 to 90 % of a core
# at 160 moves a second; its own shared-memory buffers, as little as X11's.
WAYLAND_MOTION_LIMIT = 5.0
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    desktop, start, rest, motion, peak, scale, _, _ = line.split()
    rows[desktop].append((float(start), float(rest), float(motion), float(peak), scale))
print("%-9s %6s %12s %10s %14s %10s" % ("desktop", "scale", "start-up ms", "rest %",
                                        "160 moves/s %", "peak MiB"))
for desktop in ("x11", "xwayland", "wayland"):
    r = rows[desktop]
    med = [statistics.median(v[i] for v in r) for i in range(4)]
    print("%-9s %6s %12.0f %10.2f %14.1f %10.1f" % (desktop, r[0][4], *med))
    if desktop == "wayland":
        wayland_motion = med[2]
print("limit: Wayland at 160 moves/s at most %.1f %% of a core" % WAYLAND_MOTION_LIMIT)
if not sys.argv[2] and wayland_motion > WAYLAND_MOTION_LIMIT:
    sys.exit(1)
PY
