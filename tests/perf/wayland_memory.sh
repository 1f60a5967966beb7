#!/usr/bin/env bash
# The game's memory as a Wayland client beside the peer's (sgt-fifteen,
# through GTK's Wayland backend) on the nested desktops of the end-to-end
# tests (tests/e2e/stacks.sh: mutter, KWin and sway, where installed), at the
# output the play tests use (1280 x 1024) and at 2560 x 2048 at scale 2. For
# each: the resident peak (VmHWM) and the proportional share (PSS) of the
# game with its window showing the start screen, of the game as before its
# own EGL (SDL's GL driver loaded, SDL_VIDEO_EGL_DRIVER set), and of the
# peer with its window shown; ROUNDS rounds (default 3), medians. Prints a
# table, and fails when the game's peak or PSS is over the peer's on the same
# desktop and output (WAYLAND_MEMORY_NO_LIMITS=1: never).
# WAYLAND_MEMORY_OUTPUTS: the outputs measured, WIDTHxHEIGHTxSCALE each
# (default "1280x1024x1 2560x2048x2"); WAYLAND_MEMORY_BEFORE=no: the game
# as before is not measured.
# Usage: tests/perf/wayland_memory.sh GAME_DIR BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/../e2e/stacks.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
rounds=${ROUNDS:-3}
outputs=${WAYLAND_MEMORY_OUTPUTS:-1280x1024x1 2560x2048x2}
measured=(game peer)
[ "${WAYLAND_MEMORY_BEFORE:-yes}" = no ] || measured=(before game peer)
e2e_expect start
stacks_game_for_every_user
chmod a+r "$E2E_TMP/start.ppm"  # compared by sway's user too

# One figure: WHO (game, before or peer) on DESKTOP at OUTPUT, appended to
# the rounds' file as "DESKTOP OUTPUT WHO PEAK_MIB PSS_MIB".
measure_one() {
  local desktop=$1 output=$2 who=$3 width height scale pid found _
  IFS=x read -r width height scale <<<"$output"
  stacks_start_nested "$desktop" "$width" "$height" "$scale"
  if [ "$who" = peer ]; then
    local empty
    stacks_screenshot "$E2E_TMP/empty.ppm"
    empty=$(md5sum <"$E2E_TMP/empty.ppm")
    "${STACK_AS_USER[@]}" env -u DISPLAY GDK_BACKEND=wayland NO_AT_BRIDGE=1 \
      /usr/games/sgt-fifteen 4x4:2,1,4,3,6,5,8,7,10,9,12,11,13,14,15,0 \
      </dev/null >/dev/null 2>&1 &
    pid=$!
    STACK_PIDS+=("$pid")
    found=none
    for _ in $(seq 100); do
      stacks_screenshot "$E2E_TMP/peer.ppm"
      [ "$(md5sum <"$E2E_TMP/peer.ppm")" != "$empty" ] && found=shown && break
      sleep 0.1
    done
    [ "$found" != none ] || e2e_fail "$desktop $output: the peer's window did not show"
  else
    local before=()
    [ "$who" = before ] && before=(SDL_VIDEO_EGL_DRIVER=libEGL.so.1)
    e2e_start_in "$GAME_DIR" /dev/null "${STACK_AS_USER[@]}" env -u DISPLAY \
      SDL_VIDEODRIVER=wayland "${before[@]}" ./pulvaneta
    pid=$GAME_PID
    found=none
    for _ in $(seq 100); do
      stacks_screenshot "$E2E_TMP/desktop.ppm"
      found=$(python3 "$here/../e2e/screen_find.py" "$E2E_TMP/desktop.ppm" "$E2E_TMP/start.ppm")
      [ "$found" != none ] && break
      sleep 0.1
    done
    [ "$found" != none ] || e2e_fail "$desktop $output: the game's start screen did not show"
  fi
  # Settled: the figures of a window shown a second ago.
  sleep 1
  echo "$desktop $output $who $(python3 "$here/memory_of.py" "$pid")" >>"$E2E_TMP/rounds"
  if [ "$who" != peer ]; then
    kill "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
  fi
  stacks_stop
}

[ -x /usr/games/sgt-fifteen ] || e2e_skip "no /usr/games/sgt-fifteen (package sgt-puzzles)"
desktops=()
command -v mutter >/dev/null && mutter --help 2>&1 | grep -q -- '--nested' && desktops+=(mutter)
command -v kwin_wayland >/dev/null && desktops+=(kwin)
command -v sway >/dev/null && desktops+=(sway)
[ ${#desktops[@]} != 0 ] || e2e_skip "none of mutter, kwin_wayland and sway is installed"
: >"$E2E_TMP/rounds"
# In turns, so that the machine's load falls on all alike.
for round in $(seq "$rounds"); do
  for desktop in "${desktops[@]}"; do
    for output in $outputs; do
      e2e_note "Wayland memory: $desktop at $output, round $round of $rounds..."
      for who in "${measured[@]}"; do measure_one "$desktop" "$output" "$who"; done
    done
  done
done
python3 - "$E2E_TMP/rounds" "${WAYLAND_MEMORY_NO_LIMITS:-}" <<'PY'
import collections, statistics, sys
# SDL 2.26 loaded a GL driver and LLVM for the game's Wayland window: three
# to four times the peer's memory. With the game's own EGL, less than it at
# the tests' output. At 2560 x 2048 at scale 2 the window is 1920 x 1440
# pixels (2552 x 1994 tiled in sway), and its three buffers of 10.8 MiB
# alone are more than the peer's whole peak on mutter and KWin: over there.
RATIO_LIMIT = 1.0
rows = collections.defaultdict(list)
order = []
for line in open(sys.argv[1]):
    desktop, output, who, peak, pss = line.split()
    if (desktop, output) not in order:
        order.append((desktop, output))
    rows[desktop, output, who].append((float(peak), float(pss)))
print("memory as a Wayland client, MiB (medians of %d)" % len(rows[order[0] + ("game",)]))
print("%-7s %-12s %12s %12s %12s %12s %12s" % (
    "desktop", "output", "before peak", "game peak", "peer peak", "before PSS", "game PSS")
    + " %12s %12s %12s" % ("peer PSS", "peak ratio", "PSS ratio"))
over = []
for desktop, output in order:
    med = {who: [statistics.median(v[i] for v in rows[desktop, output, who]) for i in range(2)]
           for who in ("before", "game", "peer") if rows[desktop, output, who]}
    ratios = [g / p for g, p in zip(med["game"], med["peer"])]
    before = ["%.1f" % v for v in med["before"]] if "before" in med else ["-", "-"]
    print("%-7s %-12s %12s %12.1f %12.1f %12s %12.1f %12.1f %12.2f %12.2f" % (
        desktop, output, before[0], med["game"][0], med["peer"][0],
        before[1], med["game"][1], med["peer"][1], *ratios))
    over += ["%s %s %s" % (desktop, output, figure)
             for figure, ratio in zip(("peak", "PSS"), ratios) if ratio > RATIO_LIMIT]
print("limit: the game's peak and PSS at most %.1f times the peer's on the same desktop"
      % RATIO_LIMIT)
if over:
    print("over: " + ", ".join(over))
    if not sys.argv[2]:
        sys.exit(1)
PY
