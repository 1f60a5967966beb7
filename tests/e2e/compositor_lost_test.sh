#!/usr/bin/env bash
# The compositor ending under the game, as the X server ending does: Weston
# killed while the game plays in its Xwayland window, and while it plays in
# a window of its own on Wayland. Either way the display is lost: exit code
# 1, standard error the one line saying so (no X error report, no "^C"), and
# standard output the program's bytes only.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
display_lost='pulvaneta: the connection to the display was lost'
e2e_expect start

for driver in x11 wayland; do
  stacks_start_weston
  if [ $driver = x11 ]; then
    e2e_start_in "$GAME_DIR" /dev/null env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
  else
    e2e_start_in "$GAME_DIR" /dev/null env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
  fi
  # The window is up once the program has drawn its start screen.
  stacks_wait_for 20 "$driver: the game did not start: $(cat "$E2E_TMP/stderr")" \
    cmp -s "$E2E_TMP/stdout" "$E2E_TMP/start.console"
  sleep 1
  kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "$driver: the game ended before Weston did"
  kill "$WESTON_PID"
  wait "$WESTON_PID" 2>/dev/null || true
  e2e_wait_game 10
  [ "$GAME_RC" = 1 ] || e2e_fail "$driver: Weston ended: exit code $GAME_RC, not 1 ($(cat -v "$E2E_TMP/stderr"))"
  # The last line, and the only one of the game's own (SDL's Wayland
  # libraries may have said something of their plugins at the start).
  [ "$(tail -1 "$E2E_TMP/stderr")" = "$display_lost" ] &&
    [ "$(grep -c -e 'pulvaneta:' -e 'X Error' -e '\^C' "$E2E_TMP/stderr")" = 1 ] ||
    e2e_fail "$driver: Weston ended: standard error: $(cat -v "$E2E_TMP/stderr")"
  e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/start.console" "$driver: standard output"
  stacks_cleanup
  STACK_PIDS=()
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
done
echo "PASS"
