#!/usr/bin/env bash
# Sound servers failing under the game. A server stalled for 3 s while the
# output rests holds up nothing: the click's move shows at once, and its
# sound comes whole (10 ms) or not at all, never stretched; the next click
# sounds as ever, and the quit button's clip is heard whole. A PipeWire
# server killed with the output open, as the About box's clip starts (SDL's
# own driver, which then asks for no more sound and so never plays the clip
# out), lets the game give the output up at its rest, 3 s after the clip,
# and rest as before (hardly a wake-up a second); once the server is back
# the next click is heard from it, alone, without the clip's rest.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
e2e_init "$@"
stacks_init
e2e_start_xvfb
read -r tile_x tile_y < <(e2e_point tile88)
e2e_expect moved wait 300 click tile88

# The game's wake-ups a second (its threads' voluntary context switches) over
# SECONDS, times 10.
wakeups_per_10s() {
  local seconds=$1 before after
  count() { cat /proc/"$GAME_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
  before=$(count)
  sleep "$seconds"
  after=$(count)
  echo $(((after - before) * 10 / seconds))
}

# The sound heard since the release kept in RELEASED, of any kind (a clip's
# samples too): sets SOUND_DELAY_MS and SOUND_LENGTH_MS.
sound_since_release() {
  local what=$1 heard
  heard=$(python3 "$(dirname "$0")/sound_record.py" --sound "$E2E_TMP/heard" "$RELEASED")
  [ "$heard" != none ] || e2e_fail "$what: nothing heard"
  read -r SOUND_DELAY_MS SOUND_LENGTH_MS <<<"$heard"
  e2e_note "$what: heard after $SOUND_DELAY_MS ms, $SOUND_LENGTH_MS ms long"
}

# The sound since the release: within LIMIT_MS of it and MIN_MS to MAX_MS long.
sound_heard() {
  local what=$1 limit_ms=$2 min_ms=$3 max_ms=$4
  sound_since_release "$what"
  python3 -c 'import sys; d, l, limit, low, high = map(float, sys.argv[1:]); sys.exit(not (d <= limit and low <= l <= high))' \
    "$SOUND_DELAY_MS" "$SOUND_LENGTH_MS" "$limit_ms" "$min_ms" "$max_ms" ||
    e2e_fail "$what: not within $limit_ms ms and $min_ms to $max_ms ms long"
}

# The sound since the release is its click and nothing more: it begins with
# the click and ends with it (a busy machine may lengthen the click itself).
click_alone() {
  local what=$1
  STACKS_LONGEST_CLICK_MS=1000 stacks_heard_since_release "$what" 250
  sound_since_release "$what: all that came"
  python3 -c 'import sys; cd, cl, sd, sl = map(float, sys.argv[1:]); sys.exit(not (sd >= cd - 1.5 and sl <= cl + 1.5))' \
    "$DELAY_MS" "$LENGTH_MS" "$SOUND_DELAY_MS" "$SOUND_LENGTH_MS" ||
    e2e_fail "$what: $SOUND_LENGTH_MS ms heard from $SOUND_DELAY_MS ms, where the click is $LENGTH_MS ms from $DELAY_MS ms"
}

start_game_on() {
  stacks_start_sound "$1"
  stacks_start_recording
  export SDL_AUDIODRIVER=$2
  xdotool mousemove 5 1020
  e2e_start_game
  e2e_find_window
  grep -q 'Zvukova karta bola uspesne zavedena' "$E2E_TMP/stdout" ||
    e2e_fail "$1: the game found no sound output"
}

# A stalled PulseAudio.
start_game_on pulseaudio pulseaudio
sleep 3.5
e2e_move_to "$tile_x" "$tile_y"
sleep 0.3
stacks_signal_sound STOP
stopped_at=$(stacks_now)
stacks_click
e2e_expect_frame "$E2E_TMP/shot.ppm" moved 2
# By the screenshot that showed it, not by the comparison's end: a busy
# machine slows the test's own reading.
shown_ms=$(python3 -c "print(round(($E2E_SHOT_TIME - $RELEASED) * 1000))")
e2e_note "stalled server: the move shown $shown_ms ms after the release"
sleep "$(python3 -c "import time; print(max(0, 3 - (time.time() - $stopped_at)))")"
stacks_signal_sound CONT
[ "$shown_ms" -lt 1500 ] || e2e_fail "a stalled server held the move back for $shown_ms ms"
sleep 1
stacks_heard_since_release "stalled server: the click" 5000 or-none
e2e_move_to $((tile_x - 40)) "$tile_y"
sleep 0.3
stacks_click_heard_again "the click after the stall" 250 $((tile_x - 40)) "$tile_y" "$tile_x" "$tile_y"
# Each try after the first moved the tile away and back: two moves more on
# the panel's count.
back_steps=(wait 300 click tile88 wait 300 click $((tile_x - 40)) "$tile_y")
for ((try = 1; try < STACKS_CLICK_TRIES; try++)); do
  back_steps+=(wait 300 click tile88 wait 300 click $((tile_x - 40)) "$tile_y")
done
e2e_expect back-tried "${back_steps[@]}"
e2e_expect_frame "$E2E_TMP/shot.ppm" back-tried 2
# The quit button's clip (its 41 ms of card samples) after the stall, whole,
# before the game ends.
e2e_move_to $(e2e_point quit)
sleep 0.3
stacks_click
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "after the stall: exit code $GAME_RC after the quit button"
sleep 0.3
sound_heard "the quit clip after the stall" 250 35 60
stacks_cleanup
STACK_PIDS=()

# PipeWire killed with the output open, as the About box plays its clip,
# then started again.
start_game_on pipewire pipewire
e2e_move_to "$tile_x" "$tile_y"
sleep 0.3
stacks_click_heard_again "PipeWire: the click before the kill" 250 "$tile_x" "$tile_y" $((tile_x - 40)) "$tile_y"
e2e_move_to $(e2e_point about)
sleep 0.3
clicked_at=$(stacks_now)
xdotool click 1
stacks_kill_sound
# The output is due to rest 3 s after the clip, and given up then, stopped
# since the kill: its audio thread (SDL's SDLAudioP) gone between 2.5 and 4 s
# after the click.
given_up_ms=$(python3 - "$GAME_PID" "$clicked_at" <<'PY'
import glob, sys, time
pid, clicked = sys.argv[1], float(sys.argv[2])
def audio_thread():
    for path in glob.glob("/proc/%s/task/*/comm" % pid):
        try:
            if open(path).read().startswith("SDLAudioP"):
                return True
        except OSError:
            pass
    return False
while audio_thread() and time.time() - clicked < 10:
    time.sleep(0.02)
print(round((time.time() - clicked) * 1000))
PY
)
e2e_note "PipeWire gone: the output given up $given_up_ms ms after the click"
[ "$given_up_ms" -ge 2500 ] && [ "$given_up_ms" -le 4000 ] ||
  e2e_fail "PipeWire gone: the output given up $given_up_ms ms after the click, not 3 s"
sleep "$(python3 -c "import time; print(max(0, 4 - (time.time() - $clicked_at)))")"
rate=$(wakeups_per_10s 3)
e2e_note "PipeWire gone: $((rate / 10)).$((rate % 10)) wake-ups a second"
[ "$rate" -le 30 ] || e2e_fail "PipeWire gone: the game wakes $((rate / 10)).$((rate % 10)) times a second"
stacks_start_sound pipewire again
stacks_start_recording
e2e_click_at $(e2e_point ok)
e2e_move_to $(e2e_point away)
sleep 0.3
e2e_move_to $((tile_x - 40)) "$tile_y"
sleep 0.3
# The first sound of the new output is the click alone: the clip cut off by
# the kill is not played around it.
stacks_click
sleep 0.6
click_alone "PipeWire started again: the first click"
e2e_move_to "$tile_x" "$tile_y"
sleep 0.3
stacks_click_heard_again "PipeWire started again: the click" 250 "$tile_x" "$tile_y" $((tile_x - 40)) "$tile_y"
e2e_keys Escape
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "after PipeWire's return: exit code $GAME_RC after Escape"
echo "PASS"
