#!/usr/bin/env bash
# The real game in a real window, played with the real pointer: the about
# button opens the About box as the scripted host predicts, its OK button
# closes it, and the window is then exactly what it was before (screenshots
# compared whole, the pointer at the same place); the quit button then ends
# the game with code 0 and the predicted bytes on standard output, also when
# the pointer jumps there from OK with a click at once.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb


# Beside the box and over neither panel button.
off=(500 300)
to_box=(move "${off[@]}" wait 300 move about wait 300 click about)
closed=("${to_box[@]}" wait 600 click ok wait 300 move "${off[@]}")
xdotool mousemove 5 1020
e2e_expect before move "${off[@]}"
e2e_expect open "${to_box[@]}"
e2e_expect closed "${closed[@]}"
e2e_expect quit "${closed[@]}" wait 300 move quit wait 300 click quit
export SDL_AUDIODRIVER=dummy  # a sound card answers: the box plays its clip
e2e_start_game
e2e_find_window

e2e_move_to "${off[@]}"
e2e_expect_frame "$E2E_TMP/before.shot.ppm" before 2

e2e_click_at $(e2e_point about)
e2e_expect_frame "$E2E_TMP/open.shot.ppm" open 2

e2e_click_at $(e2e_point ok)
e2e_move_to "${off[@]}"
e2e_expect_frame "$E2E_TMP/closed.shot.ppm" closed 2
differences=$(e2e_pixels differences "$E2E_TMP/before.shot.ppm" "$E2E_TMP/closed.shot.ppm")
[ "$differences" = 0 ] ||
  e2e_fail "after the box the window differs from before it in $differences pixels"

e2e_click_at $(e2e_point quit)
e2e_expect_quit_end "the quit button"
e2e_ends_with "$E2E_TMP/stdout" "$E2E_EXIT_LINES" "standard output"

# The pointer left on OK after the box has closed, one jump onto the quit
# button and a click at once, as a tap gives: the quit button takes it.
e2e_expect jumped "${to_box[@]}" wait 600 click ok wait 600 click quit
[ "$(e2e_expected_exit jumped)" = 0 ] || e2e_fail "the expected run jumped did not end with 0"
e2e_start_game
e2e_find_window
e2e_click_at $(e2e_point about)
e2e_expect_frame "$E2E_TMP/open.shot.ppm" open 2
e2e_click_at $(e2e_point ok)
read -r quit_x quit_y < <(e2e_point quit)
xdotool mousemove --window "$WINDOW" $((quit_x * 2 + 1)) $((quit_y * 2 + 1)) click 1
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "a jump from OK onto the quit button: exit code $GAME_RC, not 0"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/jumped.console" "a jump from OK onto the quit button"
echo "PASS"
