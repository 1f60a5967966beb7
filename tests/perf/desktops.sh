#!/usr/bin/env bash
# The game's figures on the desktops of the end-to-end tests, each started
# here (tests/e2e/stacks.sh): the bare X server, Xwayland in Weston and
# Wayland in Weston, and where installed the Xwayland of a nested mutter
# (GNOME) and KWin (KDE), on a 1280 x 1024 screen. For each: the start-up (from
# the start of the game to its start screen on the display, read every
# tenth of a second or so), CPU at rest and while the pointer moves 160
# times a second, and the peak memory; ROUNDS rounds (default 3), medians.
# Prints a table, and fails when Wayland's CPU while the pointer moves is
# over its limit, or the game's memory as a Wayland client is over the
# peer's (DESKTOPS_NO_LIMITS=1: never). DESKTOPS_SECONDS: each CPU
# figure's span (default 5). Beside the game on Wayland, the peer
# (sgt-fifteen, through GTK's Wayland backend) in the same Weston: its
# resident memory at its peak, and both their proportional shares; on
# mutter's and KWin's Xwayland, its CPU at rest and under motion as well
# (rows peer-mutter and peer-kwin).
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

# The resident peak (VmHWM) and the proportional share (Pss) of PID, in MiB.
memory_of() { python3 "$here/memory_of.py" "$1"; }

# The peer as a Wayland client in Weston: its window shown (the start
# screen's way is the game's own), then its memory.
peer_round() {
  stacks_start_weston
  env -u DISPLAY GDK_BACKEND=wayland NO_AT_BRIDGE=1 /usr/games/sgt-fifteen \
    4x4:2,1,4,3,6,5,8,7,10,9,12,11,13,14,15,0 </dev/null >/dev/null 2>&1 &
  local peer=$! before _
  STACK_PIDS+=("$peer")
  stacks_screenshot "$E2E_TMP/empty.ppm"
  before=$(md5sum <"$E2E_TMP/empty.ppm")
  for _ in $(seq 100); do
    stacks_screenshot "$E2E_TMP/peer.ppm"
    [ "$(md5sum <"$E2E_TMP/peer.ppm")" != "$before" ] && break
    sleep 0.1
  done
  sleep 1
  echo "peer $(memory_of "$peer")" >>"$E2E_TMP/memory"
  stacks_stop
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
    mutter | kwin)
      stacks_start_nested "$desktop"
      began=$(stacks_now)
      e2e_start_in "$GAME_DIR" /dev/null env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
      ;;
  esac
  wait_for_start "$began"
  local figures enter=()
  [ -n "${STACK_POINTER_ENTERS:-}" ] && enter=(--enter-from "$STACK_POINTER_ENTERS")
  figures=$(DISPLAY=$STACK_X_DISPLAY python3 "$here/desktops.py" "$GAME_PID" $FOUND \
    --seconds "${DESKTOPS_SECONDS:-5}" "${enter[@]}")
  echo "$desktop $STARTED_MS $figures $FOUND" >>"$E2E_TMP/rounds"
  [ "$desktop" = wayland ] && echo "game $(memory_of "$GAME_PID")" >>"$E2E_TMP/memory"
  case $desktop in mutter | kwin) echo "game-$desktop $(memory_of "$GAME_PID")" >>"$E2E_TMP/memory" ;; esac
  kill "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
  stacks_stop
}

# The peer as an X11 client on the Xwayland of the nested DESKTOP (mutter
# or kwin), as the game's round there: CPU at rest and under motion over
# its window, and its memory.
peer_nested_round() {
  local desktop=$1 window origin _
  stacks_start_nested "$desktop"
  env DISPLAY="$STACK_XWAYLAND_DISPLAY" GDK_BACKEND=x11 NO_AT_BRIDGE=1 /usr/games/sgt-fifteen \
    4x4:2,1,4,3,6,5,8,7,10,9,12,11,13,14,15,0 </dev/null >/dev/null 2>&1 &
  local peer=$!
  STACK_PIDS+=("$peer")
  for _ in $(seq 100); do
    window=$(DISPLAY=$STACK_XWAYLAND_DISPLAY xdotool search --onlyvisible --name '^Fifteen$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || e2e_fail "$desktop: the peer's window did not show"
  sleep 1
  origin=$(DISPLAY=$STACK_XWAYLAND_DISPLAY xwininfo -id "$window" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
  local enter=()
  [ -n "${STACK_POINTER_ENTERS:-}" ] && enter=(--enter-from "$STACK_POINTER_ENTERS")
  # Its 240-pixel board swept as the game's 640 x 480 screen at scale 1
  # would be: the sweep's points that fall off it still move the pointer.
  local figures
  figures=$(DISPLAY=$STACK_X_DISPLAY python3 "$here/desktops.py" "$peer" 1 $origin \
    --seconds "${DESKTOPS_SECONDS:-5}" "${enter[@]}")
  echo "peer-$desktop 0 $figures 1 $origin" >>"$E2E_TMP/rounds"
  echo "peer-$desktop $(memory_of "$peer")" >>"$E2E_TMP/memory"
  stacks_stop
}

have_peer() { command -v sgt-fifteen >/dev/null || [ -x /usr/games/sgt-fifteen ]; }
# The nested desktops where their packages are.
nested=()
command -v mutter >/dev/null && nested+=(mutter)
command -v kwin_wayland >/dev/null && nested+=(kwin)
for _ in $(seq "$rounds"); do
  for desktop in x11 xwayland wayland ${nested[@]+"${nested[@]}"}; do one_round "$desktop"; done
  if have_peer; then
    peer_round
    for desktop in ${nested[@]+"${nested[@]}"}; do peer_nested_round "$desktop"; done
  fi
done
python3 - "$E2E_TMP/rounds" "${DESKTOPS_NO_LIMITS:-}" "$E2E_TMP/memory" <<'PY'
import collections, os, statistics, sys
# Wayland's window drawn through SDL's GL texture took 20 to 90 % of a core
# at 160 moves a second; its own shared-memory buffers, as little as X11's.
WAYLAND_MOTION_LIMIT = 5.0
# As a Wayland client the game drew into its own buffers, yet SDL 2.26 loaded
# a GL driver and LLVM for its window: 2.6 times the peer's peak, 2 to 2.5
# times its PSS. With the game's own EGL, less than the peer's.
WAYLAND_MEMORY_RATIO_LIMIT = 1.0
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    desktop, start, rest, motion, peak, scale, _, _ = line.split()
    rows[desktop].append((float(start), float(rest), float(motion), float(peak), scale))
print("%-9s %6s %12s %10s %14s %10s" % ("desktop", "scale", "start-up ms", "rest %",
                                        "160 moves/s %", "peak MiB"))
for desktop in ("x11", "xwayland", "wayland", "mutter", "peer-mutter", "kwin", "peer-kwin"):
    r = rows[desktop]
    if not r:
        continue
    med = [statistics.median(v[i] for v in r) for i in range(4)]
    print("%-9s %6s %12.0f %10.2f %14.1f %10.1f" % (desktop, r[0][4], *med))
    if desktop == "wayland":
        wayland_motion = med[2]
print("limit: Wayland at 160 moves/s at most %.1f %% of a core" % WAYLAND_MOTION_LIMIT)
memory = collections.defaultdict(list)
if os.path.exists(sys.argv[3]):
    for line in open(sys.argv[3]):
        who, peak, pss = line.split()
        memory[who].append((float(peak), float(pss)))
memory_over = []
if memory["peer"]:
    print("memory as a Wayland client in Weston, MiB: %-6s %10s %10s" % ("", "peak", "PSS"))
    medians = {}
    for who, name in (("game", "the game"), ("peer", "sgt-fifteen")):
        r = memory[who]
        medians[who] = (statistics.median(v[0] for v in r), statistics.median(v[1] for v in r))
        print("  %-12s %10.1f %10.1f" % (name, *medians[who]))
    ratios = [g / p for g, p in zip(medians["game"], medians["peer"])]
    print("  %-12s %10.2f %10.2f" % ("ratio", *ratios))
    memory_over = [figure for figure, ratio in zip(("peak", "PSS"), ratios)
                   if ratio > WAYLAND_MEMORY_RATIO_LIMIT]
    print("limit: the game's Wayland peak and PSS at most %.1f times the peer's" %
          WAYLAND_MEMORY_RATIO_LIMIT)
for desktop in ("mutter", "kwin"):
    if memory["game-" + desktop] and memory["peer-" + desktop]:
        print("memory as an X11 client on %s's Xwayland, MiB: %10s %10s" % (desktop, "peak", "PSS"))
        for who, name in (("game-" + desktop, "the game"), ("peer-" + desktop, "sgt-fifteen")):
            r = memory[who]
            print("  %-12s %10.1f %10.1f" % (name, statistics.median(v[0] for v in r),
                                            statistics.median(v[1] for v in r)))
if not sys.argv[2] and (wayland_motion > WAYLAND_MOTION_LIMIT or memory_over):
    sys.exit(1)
PY
