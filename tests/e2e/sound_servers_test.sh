#!/usr/bin/env bash
# The move's click as the player hears it, on the sound servers of today's
# desktops: PulseAudio, PipeWire through SDL's own driver, and PipeWire
# through pipewire-pulse (what SDL picks by itself there). Recorded from the
# server's null sink, the click after the output has rested and the click
# with the output open are each 10 ms of 3000 Hz, heard soon after the
# release.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
e2e_init "$@"
stacks_init
e2e_start_xvfb

run_on() {
  local server=$1 driver=$2
  stacks_start_sound "$server"
  stacks_start_recording
  if [ -n "$driver" ]; then export SDL_AUDIODRIVER=$driver; else unset SDL_AUDIODRIVER; fi
  xdotool mousemove 5 1020
  e2e_start_game
  e2e_find_window
  grep -q 'Zvukova karta bola uspesne zavedena' "$E2E_TMP/stdout" ||
    e2e_fail "$server ($driver): the game found no sound output"
  # The output rests after 3 s of silence; the click then opens it again.
  # A busy machine only lengthens a click (the program's Delay ends late)
  # or breaks it (a buffer late for the server), never shortens it whole: a
  # pair with a click past 11 ms or broken is played again, and the test
  # fails when none of three is 10 ms long.
  local tries=0 after_rest open broken
  export STACKS_AGAIN_WHEN_BROKEN=yes
  while :; do
    tries=$((tries + 1))
    sleep 3.5
    e2e_move_to $(e2e_point tile88)
    sleep 0.3
    STACKS_LONGEST_CLICK_MS=1000 stacks_click_heard "$server ${driver:-default}: the click after a rest" 250
    after_rest=$LENGTH_MS
    broken=$BROKEN
    # Tile 88 now stands where the hole was, a cell to the left: a click
    # there moves it back.
    read -r tile_x tile_y < <(e2e_point tile88)
    e2e_move_to $((tile_x - 40)) "$tile_y"
    sleep 0.3
    STACKS_LONGEST_CLICK_MS=1000 stacks_click_heard "$server ${driver:-default}: the click with the output open" 100
    open=$LENGTH_MS
    broken=$broken$BROKEN
    [ "$broken" = 00 ] &&
      python3 -c 'import sys; sys.exit(max(map(float, sys.argv[1:])) > 11.0)' "$after_rest" "$open" && break
    [ "$tries" -lt 3 ] ||
      e2e_fail "$server ${driver:-default}: the clicks last $after_rest ms after a rest and $open ms with the output open, not 10, in $tries tries"
    e2e_note "$server ${driver:-default}: a click past 11 ms or broken ($after_rest, $open): played again"
  done
  e2e_keys Escape
  e2e_wait_game 10
  [ "$GAME_RC" = 0 ] || e2e_fail "$server: exit code $GAME_RC after Escape"
  stacks_cleanup
  STACK_PIDS=()
}

run_on pulseaudio ""
run_on pipewire pipewire
run_on pipewire ""
echo "PASS"
