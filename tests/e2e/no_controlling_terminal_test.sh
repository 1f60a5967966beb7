#!/usr/bin/env bash
# Standard input a terminal that is not the game's controlling terminal (the
# game started under setsid, a supervisor, an IDE's console): the start-up
# prompt still takes its keys one by one without Enter and without echo,
# Ctrl-C, which the terminal cannot signal to a process outside its session,
# still stops the game with "^C" and exit code 255, and however it ends the
# terminal is left in its old modes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=no-such-driver
PTY_OPTIONS=--no-controlling

prompt_end='  P = pokracovat'

# A key that does nothing, then K: no Enter needed.
e2e_expect declined --no-window --no-audio type x type k
pty_start
pty_wait_for_output "$prompt_end"
pty_wait_for_modes raw
pty_type x
pty_type k
pty_wait 10
[ "$GAME_RC" = 0 ] || e2e_fail "K without Enter: exit code $GAME_RC, not 0"
sed -z 's/\n/\r\n/g' "$E2E_TMP/declined.console" >"$E2E_TMP/wanted"
e2e_same_bytes "$PTY_STATE/transcript" "$E2E_TMP/wanted" "K without Enter: the terminal"
pty_modes_restored "K without Enter"

# Ctrl-C at the prompt.
pty_start
pty_wait_for_output "$prompt_end"
pty_wait_for_modes raw
pty_type '\003'
pty_wait 10
[ "$GAME_RC" = 255 ] || e2e_fail "Ctrl-C: exit code $GAME_RC, not 255"
pty_transcript_ends_with '^C\r\r\n' "Ctrl-C: the terminal"
pty_modes_restored "Ctrl-C"
echo "PASS"
