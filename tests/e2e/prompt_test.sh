#!/usr/bin/env bash
# Without a sound output the game holds its start-up prompt before the window
# opens. P answered through a real pipe or on a real terminal opens the
# window and the game plays until Escape (code 0); the end of a standard
# input that held keys answering nothing, and SIGINT, end it at the prompt
# with "^C" and code 255; standard input with nothing at all has the window
# ask instead, where Ctrl+C ends it the same way. Standard
# output holds exactly the predicted bytes; the terminal is raw at the
# prompt, its own while the window is open, and as before after the end.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
e2e_start_xvfb
export SDL_AUDIODRIVER=no-such-driver
xdotool mousemove 5 1020

e2e_expect speaker --no-audio type p wait 1000 escape
e2e_expect shown --no-audio type p
e2e_expect ended --no-audio eof
e2e_expect junk_ended --no-audio type xz eof
e2e_expect interrupted --no-audio break
[ "$(e2e_expected_exit speaker)" = 0 ] || e2e_fail "the expected run speaker did not end with 0"
for name in ended junk_ended interrupted; do
  [ "$(e2e_expected_exit $name)" = 255 ] || e2e_fail "the expected run $name did not end with 255"
done

# Waits until standard output holds the whole prompt.
wait_for_prompt() {
  local file=$1 _
  for _ in $(seq 100); do
    grep -q 'P = pokracovat' "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  e2e_fail "no prompt in $file"
}

# P through a pipe that stays open: the game reads the key, opens its window.
mkfifo "$E2E_TMP/keys"
e2e_start_game "$E2E_TMP/keys"
exec 7>"$E2E_TMP/keys"
wait_for_prompt "$E2E_TMP/stdout"
printf p >&7
e2e_find_window
# Keys reach the window only once it is mapped and shows the game.
e2e_expect_frame "$E2E_TMP/shot.ppm" shown 2
e2e_keys Escape
e2e_wait_game 10
exec 7>&-
[ "$GAME_RC" = 0 ] || e2e_fail "P through a pipe: exit code $GAME_RC, not 0"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/speaker.console" "P through a pipe: standard output"

# Standard input that ends without a byte (/dev/null, as a desktop menu
# gives it) cannot answer: the window asks instead (menu_start_test plays
# it), and Ctrl+C there ends the game as the end of input did before.
e2e_expect asked --no-audio --keys-instead eof
e2e_start_game /dev/null
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" asked 2
e2e_keys ctrl+c
e2e_wait_game 10
[ "$GAME_RC" = 255 ] || e2e_fail "no standard input: exit code $GAME_RC, not 255"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/ended.console" "no standard input: standard output"
e2e_ends_with "$E2E_TMP/stdout" '^C\r\n' "no standard input: standard output"

rm -f "$E2E_TMP/keys"
mkfifo "$E2E_TMP/keys"
e2e_start_game "$E2E_TMP/keys"
exec 7>"$E2E_TMP/keys"
wait_for_prompt "$E2E_TMP/stdout"
printf xz >&7
exec 7>&-
e2e_wait_game 10
[ "$GAME_RC" = 255 ] || e2e_fail "a pipe that closed: exit code $GAME_RC, not 255"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/junk_ended.console" "a pipe that closed: standard output"

# SIGINT at the prompt, standard input a pipe that stays open.
rm -f "$E2E_TMP/keys"
mkfifo "$E2E_TMP/keys"
e2e_start_game "$E2E_TMP/keys"
exec 7>"$E2E_TMP/keys"
wait_for_prompt "$E2E_TMP/stdout"
kill -INT "$GAME_PID"
e2e_wait_game 10
exec 7>&-
[ "$GAME_RC" = 255 ] || e2e_fail "SIGINT at the prompt: exit code $GAME_RC, not 255"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/interrupted.console" "SIGINT at the prompt: standard output"

# P on a terminal.
pty_start
wait_for_prompt "$PTY_STATE/transcript"
[ "$(pty_modes_now)" = raw ] || e2e_fail "the terminal is not raw at the prompt"
pty_type p
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" shown 2
[ "$(pty_modes_now)" = cooked ] || e2e_fail "the terminal is still raw while the window is open"
e2e_keys Escape
pty_wait 10
[ "$GAME_RC" = 0 ] || e2e_fail "P on a terminal: exit code $GAME_RC, not 0"
grep -q 'Zavadzam PC speaker' "$PTY_STATE/transcript" || e2e_fail "P on a terminal: no answer"
pty_transcript_ends_with 'Pulvaneta for DOS 0.9\r\r\nNaprogramovali K.O.V.programs v roku 1996 [http://kovprograms.sk]\r\r\n' \
  "P on a terminal: the terminal"
pty_modes_restored "P on a terminal"
echo "PASS"
