#!/usr/bin/env bash
# The window's close button (the message a window manager sends for it) and
# Ctrl-C on the terminal, while the game runs in its window: from the main
# loop, the About box and the wait for a release, the game ends at once as at
# Ctrl-Break, with "^C" and exit code 255; on a terminal, the terminal is left
# in the modes it had. Ctrl-C while the left button is held waits for the
# release without burning the CPU.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
e2e_start_xvfb
export SDL_AUDIODRIVER=dummy

close_window() { python3 "$E2E_DIR/xtool.py" close "$WINDOW"; }
# The pointer out of the window's way before each start: the cursor stays
# where the mouse driver's reset puts it, as predicted.
pointer_away() { xdotool mousemove 5 1020; }

e2e_expect start
e2e_expect about wait 300 click about wait 300 move 200 150
e2e_expect interrupted break

# LOOP: brings the game into that loop; the window is closed there.
close_in() {
  local loop=$1
  pointer_away
  e2e_start_game
  e2e_find_window
  e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
  e2e_enter_loop "$loop"
  close_window
  e2e_wait_game 5
  xdotool mouseup 1
  [ "$GAME_RC" = 255 ] || e2e_fail "closed in the $loop loop: exit code $GAME_RC, not 255"
  e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/interrupted.console" \
    "closed in the $loop loop: standard output"
}
close_in main
close_in about
close_in release

# On a terminal: the game's line ends show as CR CR LF there.
pointer_away
pty_start
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
[ "$(pty_modes_now)" = cooked ] || e2e_fail "the terminal is not in its own modes while the window is open"
close_window
pty_wait 5
[ "$GAME_RC" = 255 ] || e2e_fail "closed on a terminal: exit code $GAME_RC, not 255"
pty_transcript_ends_with '^C\r\r\n' "closed on a terminal: the terminal"
pty_modes_restored "closed on a terminal"

pointer_away
pty_start
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
pty_type '\003'
pty_wait 5
[ "$GAME_RC" = 255 ] || e2e_fail "Ctrl-C on the terminal: exit code $GAME_RC, not 255"
pty_transcript_ends_with '^C\r\r\n' "Ctrl-C on the terminal: the terminal"
pty_modes_restored "Ctrl-C on the terminal"

pointer_away
pty_start
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
e2e_move_to 150 150
xdotool mousedown 1
sleep 0.3
pty_type '\003'
sleep 0.5
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "Ctrl-C with the button held: ended before the release"
share=$(cpu_share_over 2)
[ "$share" -lt 100 ] ||
  e2e_fail "Ctrl-C with the button held: $share/100 % of a core while the release is awaited"
xdotool mouseup 1
pty_wait 5
[ "$GAME_RC" = 255 ] || e2e_fail "Ctrl-C with the button held: exit code $GAME_RC, not 255"
pty_modes_restored "Ctrl-C with the button held"
echo "PASS"
