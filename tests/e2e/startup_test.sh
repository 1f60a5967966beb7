#!/usr/bin/env bash
# The real game in a real window: its title and size, the board it shows
# (pixel for pixel, as the scripted host predicts), the cursor drawn over it,
# the memory it takes, and the quit with Escape: exit code 0 and exactly the
# predicted bytes on standard output, a pipe here.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb

# The pointer out of the window's way: the game's cursor stays where the
# mouse driver puts it at reset.
xdotool mousemove 5 1020
e2e_expect start
e2e_expect pointed move 100 50
# Resized under the still pointer (window pixel 201,101 below), the frame
# moves to 180,110 at scale 1: the pointer stands in the border above screen
# point 21,0, and the cursor follows it to that edge, as a motion there takes it.
e2e_expect resized move 100 50 wait 300 move 21 0
e2e_expect quit escape
export SDL_AUDIODRIVER=dummy  # a sound output everywhere, so no K/P prompt
e2e_start_game
e2e_find_window

[ "$(xdotool getwindowname "$WINDOW")" = Pulvaneta ] || e2e_fail "the title is not Pulvaneta"
# Without a window manager the usable area is the whole 1280 x 1024 screen:
# twice 640 x 480 fits, three times does not.
e2e_window_size
[ "${WINDOW_WIDTH}x${WINDOW_HEIGHT}" = 1280x960 ] ||
  e2e_fail "the window is ${WINDOW_WIDTH}x${WINDOW_HEIGHT}, not 1280x960 (scale 2)"

e2e_expect_frame "$E2E_TMP/start.shot.ppm" start 2

# The arrow: its tip is the outline's black, the body below it white.
e2e_expected_cursor start
[ "$CURSOR_VISIBLE" = 1 ] || e2e_fail "the expected run shows no cursor"
tip=$(e2e_pixel "$E2E_TMP/start.shot.ppm" $((CURSOR_X * 2)) $((CURSOR_Y * 2)))
body=$(e2e_pixel "$E2E_TMP/start.shot.ppm" $(((CURSOR_X + 1) * 2 + 1)) $(((CURSOR_Y + 3) * 2 + 1)))
[ "$tip" = 0,0,0 ] || e2e_fail "the cursor's tip is $tip, not black"
[ "$body" = 255,255,255 ] || e2e_fail "the cursor's body is $body, not white"

# The pointer into the window: screen pixel (100, 50) is the window's
# 2 x 2 block at (200, 100). The cursor follows it, and where it was the
# board shows again.
xdotool mousemove --window "$WINDOW" 201 101
e2e_expect_frame "$E2E_TMP/pointed.shot.ppm" pointed 2
e2e_expected_cursor pointed
[ "$CURSOR_X,$CURSOR_Y,$CURSOR_VISIBLE" = 100,50,1 ] || e2e_fail "the expected cursor is not at 100,50"
[ "$(e2e_pixel "$E2E_TMP/pointed.shot.ppm" 200 100)" = 0,0,0 ] || e2e_fail "no cursor at 100,50"

# A window resized by hand keeps whole pixels: at 1000 x 700 the scale is 1
# and the frame sits in the middle with black borders; the cursor follows
# the pointer that stood still.
xdotool windowsize "$WINDOW" 1000 700
e2e_expect_frame "$E2E_TMP/resized.shot.ppm" resized 1 180 110
e2e_borders_black "$E2E_TMP/resized.shot.ppm" 1 180 110

peak=$(e2e_peak_rss_kib)
e2e_note "peak resident memory: $peak KiB"
[ "$peak" -le 30720 ] || e2e_fail "the game took $peak KiB, more than 30 MiB"

e2e_keys Escape
e2e_expect_quit_end "Escape"
e2e_ends_with "$E2E_TMP/stdout" "$E2E_EXIT_LINES" "standard output"
echo "PASS"
