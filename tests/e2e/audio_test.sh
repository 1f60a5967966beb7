#!/usr/bin/env bash
# What reaches the sound output, through SDL's disk audio driver: a move's
# click is a 10 ms square wave of 3000 Hz, and the quit button's clip is the
# first 671 bytes of zvuk.wav, played at the card's rate. The click comes
# after a quiet spell long enough for the output to rest and wake again.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE=$E2E_TMP/audio.raw

e2e_start_game
e2e_find_window
sleep 3.5
e2e_move_to $(e2e_point tile88) # tile 88, next to the hole
sleep 0.2
xdotool click 1
sleep 0.5
e2e_move_to $(e2e_point quit) # the quit button
sleep 0.3
xdotool click 1
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after the quit button, not 0"
e2e_ends_with "$E2E_TMP/stdout" "$E2E_EXIT_LINES" "standard output"

python3 - "$E2E_TMP/audio.raw" "$GAME_DIR/zvuk.wav" <<'PY' || e2e_fail "the sound output is not as it should be"
import array, sys

samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
if sys.byteorder != "little":
    samples.byteswap()
rate = 48000  # what the game asks of the output, mono, 16 bits

# The click: the longest run of samples at the speaker's two levels only.
best_start, best_length, start = 0, 0, None
for i, s in enumerate(samples):
    if abs(s) == 6000:
        if start is None:
            start = i
        if i - start + 1 > best_length:
            best_start, best_length = start, i - start + 1
    else:
        start = None
click_ms = best_length * 1000 / rate
print(f"click: {click_ms:.1f} ms")
# The tone's length is the program's Delay as the machine kept it: a busy
# machine may add a little.
assert 9.5 <= click_ms <= 12.0, "the click lasts %.1f ms, not 10" % click_ms
edges = sum(1 for i in range(best_start + 1, best_start + best_length)
            if (samples[i] > 0) != (samples[i - 1] > 0))
hz = edges / 2 / (best_length / rate)
print(f"click: {hz:.0f} Hz")
assert 2800 <= hz <= 3200, "the click's tone is %.0f Hz, not 3000" % hz

# The clip: after the click, the first sound that is not the speaker's.
clip_start = next(i for i in range(best_start + best_length, len(samples)) if samples[i] != 0)
with open(sys.argv[2], "rb") as f:
    played = f.read(671)
card_rate = 1000000 / 90
expected = [(b - 128) * 80 for b in played]
got = [samples[clip_start + round(i * rate / card_rate)] for i in range(len(expected))]
mean_e = sum(expected) / len(expected)
mean_g = sum(got) / len(got)
cov = sum((e - mean_e) * (g - mean_g) for e, g in zip(expected, got))
var_e = sum((e - mean_e) ** 2 for e in expected)
var_g = sum((g - mean_g) ** 2 for g in got)
correlation = cov / (var_e * var_g) ** 0.5
print(f"clip: correlation {correlation:.3f} with zvuk.wav")
assert correlation > 0.95, "the clip does not sound like zvuk.wav (%.3f)" % correlation
PY
echo "PASS"
