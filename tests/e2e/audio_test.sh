#!/usr/bin/env bash
# What reaches the sound output, and when, through SDL's disk audio driver
# writing into a pipe that audio_probe.py reads: the output rests after 3 s
# of silence and wakes for the next sound; a move's click is a 10 ms square
# wave of 3000 Hz that starts within 20 ms of the release, from a buffer
# small enough for it; the quit button's clip is the first 671 bytes of
# zvuk.wav, played at the card's rate.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE=$E2E_TMP/audio.pipe
mkfifo "$SDL_DISKAUDIOFILE"

xdotool mousemove 5 1020
e2e_start_game
python3 "$(dirname "$0")/audio_probe.py" "$SDL_DISKAUDIOFILE" "$GAME_PID" "$GAME_DIR/zvuk.wav" ||
  e2e_fail "the sound output is not as it should be"
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after the quit button, not 0"
e2e_ends_with "$E2E_TMP/stdout" "$E2E_EXIT_LINES" "standard output"
echo "PASS"
