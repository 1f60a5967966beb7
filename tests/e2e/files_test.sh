#!/usr/bin/env bash
# The game's own files spoiled, in a copy of its folder, the game run on a
# terminal by a user without privileges: an unreadable knock clip stops it
# at start-up and a short quit clip or a folder in its place when the About
# box opens, each with its run-time error report and exit code; without its
# fonts it plays on. However it ends, the terminal is left in its old modes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
# Root reads every file whatever its mode: the game runs as nobody then.
e2e_unprivileged
as_user=("${E2E_AS_USER[@]}")
e2e_start_xvfb
export SDL_AUDIODRIVER=dummy
chmod a+x "$E2E_TMP"

# A fresh copy of the game folder for the next run; the game runs there.
fresh_copy() {
  rm -rf "$E2E_TMP/game"
  cp -r "$GAME_DIR" "$E2E_TMP/game"
  chmod -R a+rX "$E2E_TMP/game"
}

# WHAT EXPECTED_CODE REPORT: runs the game in the copy and checks its end;
# REPORT is printf's format of the end of what the terminal showed.
check_end() {
  local what=$1 code=$2 report=$3
  pty_wait 10
  [ "$GAME_RC" = "$code" ] || e2e_fail "$what: exit code $GAME_RC, not $code"
  pty_transcript_ends_with "$report" "$what: the terminal"
  pty_modes_restored "$what"
}

start_in_copy() {
  xdotool mousemove 5 1020
  local saved=$GAME_DIR
  GAME_DIR=$E2E_TMP/game
  pty_start terminal "${as_user[@]}" ./pulvaneta
  GAME_DIR=$saved
}

open_about_box() {
  e2e_find_window
  e2e_move_to $(e2e_point about)
  sleep 0.3
  xdotool click 1
}

fresh_copy
chmod 000 "$E2E_TMP/game/tuk.wav"
start_in_copy
check_end "tuk.wav unreadable" 5 'Runtime error 005 at 0000:0A21.\r\r\n'

fresh_copy
head -c 670 "$GAME_DIR/zvuk.wav" >"$E2E_TMP/game/zvuk.wav"
start_in_copy
open_about_box
check_end "zvuk.wav short" 100 'Runtime error 100 at 0000:0A5C.\r\r\n'

fresh_copy
rm "$E2E_TMP/game/zvuk.wav"
mkdir "$E2E_TMP/game/zvuk.wav"
start_in_copy
open_about_box
check_end "zvuk.wav a folder" 5 'Runtime error 005 at 0000:0A21.\r\r\n'

fresh_copy
rm "$E2E_TMP/game/"*.jhf
start_in_copy
open_about_box
sleep 0.3
e2e_move_to $(e2e_point ok)
sleep 0.3
xdotool click 1
e2e_move_to 150 150
sleep 0.3
e2e_keys Escape
check_end "no fonts" 0 'Naprogramovali K.O.V.programs v roku 1996 [http://kovprograms.sk]\r\r\n'
echo "PASS"
