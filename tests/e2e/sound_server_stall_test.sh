#!/usr/bin/env bash
# A stalled sound server (PulseAudio's process stopped, as a debugger, a
# suspended session or a swapping machine leaves it) holds up neither the
# quit nor the start. Stalled after the output rested, a click asks for the
# output again and the quit (Escape, or the quit button with its clip) then
# closes the window and ends the game within about a second, with its exit
# lines and code 0. Stalled from the start, the probe answers within three
# seconds, the window comes and Escape ends the game as promptly; and a
# Ctrl-C (SIGINT) in the probe's wait ends the game within a second, with
# "^C" and code 255, as without a stall.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
e2e_init "$@"
stacks_init
e2e_start_xvfb
e2e_expect start
read -r tile_x tile_y < <(e2e_point tile88)
export SDL_AUDIODRIVER=pulseaudio

# Milliseconds since the time stamp $1.
ms_since() { python3 -c "import time; print(round((time.time() - $1) * 1000))"; }

# The game's end after a quit at the time stamp $1: within 1.5 s, code 0,
# standard output ending with the exit lines. $2 names the case.
expect_prompt_quit() {
  local quit_at=$1 what=$2 quit_ms
  e2e_wait_game 10
  quit_ms=$(ms_since "$quit_at")
  e2e_note "$what: the game ended $quit_ms ms after the quit"
  [ "$quit_ms" -le 1500 ] || e2e_fail "$what: the game ended $quit_ms ms after the quit"
  [ "$GAME_RC" = 0 ] || e2e_fail "$what: exit code $GAME_RC after the quit"
  e2e_ends_with "$E2E_TMP/stdout" "$E2E_EXIT_LINES" "$what: standard output"
}

# Stalled after the output rested, then a quit by WAY: Escape or the quit
# button.
stall_after_rest() {
  local way=$1 quit_at
  stacks_start_sound pulseaudio
  e2e_start_game
  e2e_find_window
  grep -q 'Zvukova karta bola uspesne zavedena' "$E2E_TMP/stdout" ||
    e2e_fail "$way: the game found no sound output"
  # The output rests 3 s after the last sound.
  sleep 3.5
  e2e_move_to "$tile_x" "$tile_y"
  sleep 0.3
  stacks_signal_sound STOP
  # The click's sound asks for the output again, and the opener waits for
  # the stopped server.
  stacks_click
  sleep 0.5
  # The time of the quit itself: the way to the button is not the game's.
  if [ "$way" = Escape ]; then
    quit_at=$(stacks_now)
    e2e_keys Escape
  else
    e2e_move_to $(e2e_point quit)
    sleep 0.3
    quit_at=$(stacks_now)
    xdotool click 1
  fi
  expect_prompt_quit "$quit_at" "stalled after the rest, $way"
  stacks_signal_sound CONT
  stacks_cleanup
  STACK_PIDS=()
}
stall_after_rest Escape
stall_after_rest "the quit button"

# Stalled from the start.
stacks_start_sound pulseaudio
stacks_signal_sound STOP
xdotool mousemove 5 1020
started_at=$(stacks_now)
e2e_start_game
for _ in $(seq 50); do
  grep -q 'Zvukova karta' "$E2E_TMP/stdout" 2>/dev/null && break
  sleep 0.1
done
answer_ms=$(ms_since "$started_at")
e2e_note "stalled from the start: the probe answered after at most $answer_ms ms"
grep -q 'Zvukova karta bola uspesne zavedena' "$E2E_TMP/stdout" ||
  e2e_fail "stalled from the start: no probe's answer after $answer_ms ms: $(cat "$E2E_TMP/stdout")"
[ "$answer_ms" -le 3000 ] || e2e_fail "stalled from the start: the probe answered after $answer_ms ms"
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
quit_at=$(stacks_now)
e2e_keys Escape
expect_prompt_quit "$quit_at" "stalled from the start"

# Ctrl-C in the probe's wait.
e2e_start_game
sleep 0.5
interrupted_at=$(stacks_now)
kill -INT "$GAME_PID"
e2e_wait_game 10
interrupt_ms=$(ms_since "$interrupted_at")
e2e_note "stalled from the start: the game ended $interrupt_ms ms after SIGINT"
[ "$interrupt_ms" -le 1000 ] || e2e_fail "SIGINT in the stalled probe: the game ended after $interrupt_ms ms"
[ "$GAME_RC" = 255 ] || e2e_fail "SIGINT in the stalled probe: exit code $GAME_RC, not 255"
e2e_ends_with "$E2E_TMP/stdout" '^C\r\n' "SIGINT in the stalled probe: standard output"
stacks_signal_sound CONT
echo "PASS"
