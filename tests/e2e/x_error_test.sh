#!/usr/bin/env bash
# An X error the game's own requests get from a server that stays, here a
# drawing on a window that another client has destroyed: a fault, which Xlib
# reports ("X Error of failed request") and which ends the game with its exit
# code 1, as in any Xlib client; the game does not go on, windowless and
# silent, until killed. (The errors of a server going away are the
# compositor_lost test's: those end the game with its own line.)
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb
export SDL_AUDIODRIVER=dummy

e2e_expect start
xdotool mousemove 5 1020
e2e_start_game
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
python3 "$(dirname "$0")/xtool.py" resize-destroy "$WINDOW"
e2e_wait_game 10
[ "$GAME_RC" = 1 ] ||
  e2e_fail "a failed request: exit code $GAME_RC, not 1 ($(cat -v "$E2E_TMP/stderr"))"
grep -q '^X Error of failed request' "$E2E_TMP/stderr" ||
  e2e_fail "a failed request: no X error report: $(cat -v "$E2E_TMP/stderr")"
! grep -q 'connection to the display was lost' "$E2E_TMP/stderr" ||
  e2e_fail "a failed request taken for a lost display: $(cat -v "$E2E_TMP/stderr")"
echo "PASS"
