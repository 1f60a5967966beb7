#!/usr/bin/env bash
# The play test (desktop_play.sh) in GNOME's mutter, nested on an X server,
# with an output of 2560 x 2048 pixels at scale 2 (1280 x 1024 points), the
# game's window on its Xwayland (on Wayland itself:
# mutter_wayland_scale2_play_test).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_nested mutter 2560 2048 2
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
# mutter 43 lays its outputs out in their pixels: its Xwayland's screen is
# the output's 2560 x 2048, and the window the largest that fits with the
# frame mutter gives it (4: 2560 x 1920 under a title bar of less than 128).
PLAY_WINDOW_SCALE=4

# The same size when mutter is slow to tell the frame: stopped while the
# game starts, and let go on once the game has named its window, just
# before showing it. The window shows at the size for its frame, not at the
# one it was made at for the compositor's room (3).
PLAY_WHAT="Xwayland in mutter at scale 2, its frame told late"
e2e_expect start
kill -STOP "$STACK_NESTED_PID"
e2e_start_in "$GAME_DIR" /dev/null env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
stacks_wait_for 10 "the game did not name its window" \
  env DISPLAY="$STACK_XWAYLAND_DISPLAY" xdotool search --name '^Pulvaneta$'
kill -CONT "$STACK_NESTED_PID"
play_find_screen start "scale == $PLAY_WINDOW_SCALE"
[ "$SHOT_SCALE" = "$PLAY_WINDOW_SCALE" ] ||
  e2e_fail "$PLAY_WHAT: the window shows the screen at scale $SHOT_SCALE, not $PLAY_WINDOW_SCALE"
play_keys Escape
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "$PLAY_WHAT: exit code $GAME_RC after Escape"

# The play on a desktop that saw nothing.
stacks_restart_nested mutter 2560 2048 2
PLAY_KEYS_WINDOW=$STACK_NESTED_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
play_on_desktop "Xwayland in mutter at scale 2" env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
echo "PASS"
