#!/usr/bin/env bash
# What the game's libraries start: no child keeps the signals the game's
# threads block, and nothing the game starts outlives it. With a session bus
# to autolaunch (libdbus's dbus-launch and its dbus-daemon, forked from the
# thread that starts SDL), each process started has the game's own signal
# mask, so that SIGTERM acts on it as on the game. With no bus named at all,
# the game launches none: nothing it started is left once it has ended.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v dbus-launch >/dev/null || e2e_skip "dbus-launch is not installed (package dbus-x11)"
e2e_start_xvfb
e2e_expect start
# An output that needs no server, for the probe to find one.
export SDL_AUDIODRIVER=dummy

# The processes of this test started since the list in $1, but the game.
started_since() {
  local pid
  for pid in $(e2e_marked_processes PULVANETA_E2E_TEST "$E2E_TMP"); do
    grep -qxF "$pid" <<<"$1" || [ "$pid" = "${GAME_PID:-}" ] || echo "$pid"
  done
}

describe() { { tr '\0' ' ' <"/proc/$1/cmdline"; } 2>/dev/null || echo "(ended) "; }
blocked() { sed -n 's/^SigBlk:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null; }

# Runs the game with the session bus address $1 (or none: unset) until its
# window shows, then Escape; sets STARTED to what it started meanwhile that
# is still running (some of it maybe only until the game ends).
run_game() {
  local address=$1 before game_mask pid
  before=$(e2e_marked_processes PULVANETA_E2E_TEST "$E2E_TMP")
  xdotool mousemove 5 1020
  if [ "$address" = none ]; then
    local bus=${DBUS_SESSION_BUS_ADDRESS-}
    unset DBUS_SESSION_BUS_ADDRESS
    e2e_start_game
    [ -z "$bus" ] || export DBUS_SESSION_BUS_ADDRESS=$bus
  else
    DBUS_SESSION_BUS_ADDRESS=$address e2e_start_game
  fi
  e2e_find_window
  e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
  game_mask=$(blocked "$GAME_PID")
  STARTED=$(started_since "$before")
  for pid in $STARTED; do
    [ "$(blocked "$pid")" = "$game_mask" ] ||
      e2e_fail "$(describe "$pid")started by the game blocks signals $(blocked "$pid"), the game $game_mask"
  done
  e2e_keys Escape
  e2e_wait_game 10
  [ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Escape"
  LEFT=$(started_since "$before")
}

# A bus to autolaunch, asked for by name: it lives on after the game, as such
# a bus does (with the display), and is stopped here.
run_game autolaunch:
[ -n "$STARTED" ] || e2e_fail "autolaunch: the game started no bus"
e2e_note "autolaunch: the game started $(for pid in $STARTED; do describe "$pid"; done)"
kill -KILL $LEFT 2>/dev/null || true

# No bus named and none in the runtime folder: none launched, nothing left.
run_game none
[ -z "$LEFT" ] || {
  names=$(for pid in $LEFT; do describe "$pid"; done)
  kill -KILL $LEFT 2>/dev/null || true
  e2e_fail "no bus named: the game left $names"
}
echo "PASS"
