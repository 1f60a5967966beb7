#!/usr/bin/env bash
# Sound servers failing under the game. A server stalled for 3 s while the
# output rests holds up nothing: the click's move shows at once, and its
# sound comes whole (10 ms) or not at all, never stretched; the next click
# sounds as ever. A PipeWire server killed with the output open, as the
# About box's clip starts (SDL's own driver, which then asks for no more
# sound and so never plays the clip out), lets the game rest as before
# (hardly a wake-up a second), and once the server is back the next click
# is heard from it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
e2e_init "$@"
stacks_init
e2e_start_xvfb
read -r tile_x tile_y < <(e2e_point tile88)
e2e_expect moved wait 300 click tile88
e2e_expect back wait 300 click tile88 wait 300 click $((tile_x - 40)) "$tile_y"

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
e2e_expect_frame "$E2E_TMP/shot.ppm" back 2
e2e_keys Escape
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "after the stall: exit code $GAME_RC after Escape"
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
xdotool click 1
stacks_kill_sound
# The output is due to rest 3 s after the clip.
sleep 4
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
stacks_click_heard_again "PipeWire started again: the click" 250 $((tile_x - 40)) "$tile_y" "$tile_x" "$tile_y"
e2e_keys Escape
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "after PipeWire's return: exit code $GAME_RC after Escape"
echo "PASS"
