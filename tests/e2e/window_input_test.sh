#!/usr/bin/env bash
# The desktop window and its input, as the X server sees them (see
# window_probe.py): the cursor drawn as the arrow; left and right Alt with
# Enter toggle fullscreen once however long Enter is held; a click after a
# burst of queued pointer motions shown in the first frame after its release
# (how soon is scripts/bench's, beside the peer's); a button held while the
# focus goes is released in the game. Then Escape ends the game with 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb
export SDL_AUDIODRIVER=dummy

xdotool mousemove 5 1020
e2e_start_game
python3 "$(dirname "$0")/window_probe.py" cursor fullscreen motions focus ||
  e2e_fail "the window does not take its input as it should"
e2e_find_window
e2e_keys Escape
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Escape, not 0"
echo "PASS"
