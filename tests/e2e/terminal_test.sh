#!/usr/bin/env bash
# The game on a terminal (a pseudo-terminal made by script(1)). Without a
# display or a sound output it holds its start-up prompt: keys come one by one
# without Enter and without echo, Ctrl-C stops it with "^C" and exit code 255,
# and however it ends the terminal is back in its old modes. With a display,
# closing graphics clears the terminal before the exit lines.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=no-such-driver
command -v script >/dev/null || e2e_fail "script is missing (package bsdutils)"
# script(1) runs each command with $SHELL, or /bin/sh where that is unset. The
# shell shares the game's terminal, so Ctrl-C reaches it too: dash dies of it
# before it can report the game's exit code, bash waits for the game and dies
# only if the game did. Bash it is, wherever CI runs.
SHELL=$(command -v bash)
export SHELL

# INPUT COMMAND: runs COMMAND in the game folder on a new terminal, fed by the
# command INPUT, into $E2E_TMP/transcript. The terminal turns each line feed
# written into CR LF.
on_terminal() {
  local input=$1 command=$2
  (cd "$GAME_DIR" && eval "$input" | script -qec "$command" /dev/null) >"$E2E_TMP/transcript" ||
    true
}

# What the expected run NAME wrote, as the terminal shows it.
terminal_bytes() { sed -z 's/\n/\r\n/g' "$E2E_TMP/$1.console"; }

# Fails unless the transcript starts with exactly the expected run NAME.
transcript_starts_with() {
  terminal_bytes "$1" >"$E2E_TMP/wanted"
  head -c "$(stat -c %s "$E2E_TMP/wanted")" "$E2E_TMP/transcript" >"$E2E_TMP/seen"
  e2e_same_bytes "$E2E_TMP/seen" "$E2E_TMP/wanted" "$1: the terminal"
}

# Fails unless the transcript shows the terminal in its old modes after the game.
modes_restored() {
  local after
  after=$(sed -n '/^after/,$p' "$E2E_TMP/transcript")
  grep -qw -- icanon <<<"$after" && grep -qw -- echo <<<"$after" ||
    e2e_fail "$1: the terminal stayed raw: $after"
}

# Ctrl-C at the prompt, after a key that does nothing and shows nothing.
e2e_expect interrupted --no-window --no-audio type x wait 300 break
on_terminal "{ sleep 1; printf x; sleep 0.3; printf '\\003'; sleep 2; }" \
  './pulvaneta 2>/dev/null; echo "rc=$?"; echo after; stty -a'
transcript_starts_with interrupted
grep -q '^rc=255' "$E2E_TMP/transcript" ||
  e2e_fail "interrupted: exit code not 255: $(cat -v "$E2E_TMP/transcript")"
modes_restored interrupted

# K without Enter: the program ends with 0.
e2e_expect declined --no-window --no-audio type k
on_terminal "{ sleep 1; printf k; sleep 2; }" \
  './pulvaneta 2>/dev/null; echo "rc=$?"; echo after; stty -a'
transcript_starts_with declined
grep -q '^rc=0' "$E2E_TMP/transcript" || e2e_fail "declined: exit code not 0"
[ "$(e2e_expected_exit declined)" = 0 ] || e2e_fail "declined: the expected run did not end with 0"
modes_restored declined

# SIGTERM at the prompt: raw modes while it waits, the old ones after.
on_terminal "sleep 3" \
  './pulvaneta </dev/tty 2>/dev/null & sleep 1; echo; echo during; stty -a; kill -TERM $!; wait $!; echo "rc=$?"; echo after; stty -a'
during=$(sed -n '/^during/,/^rc=/p' "$E2E_TMP/transcript")
grep -qw -- -icanon <<<"$during" && grep -qw -- -echo <<<"$during" ||
  e2e_fail "terminated: the terminal was not raw at the prompt: $during"
grep -q '^rc=143' "$E2E_TMP/transcript" || e2e_fail "terminated: not ended by SIGTERM"
modes_restored terminated

# With a window: after it closes, the screen is cleared and the cursor put
# home, as the DOS text screen was, then come the exit lines.
e2e_start_xvfb
xdotool mousemove 5 1020
e2e_expect quit escape
(export SDL_AUDIODRIVER=dummy && on_terminal "sleep 6" './pulvaneta 2>/dev/null; echo "rc=$?"; echo after; stty -a') &
session=$!
e2e_find_window
e2e_keys Escape
wait "$session"
sed -z 's/\n/\r\n/g; s/Pulvaneta for DOS/\x1b[H\x1b[2J&/' "$E2E_TMP/quit.console" >"$E2E_TMP/wanted"
head -c "$(stat -c %s "$E2E_TMP/wanted")" "$E2E_TMP/transcript" >"$E2E_TMP/seen"
e2e_same_bytes "$E2E_TMP/seen" "$E2E_TMP/wanted" "windowed: the terminal"
grep -q '^rc=0' "$E2E_TMP/transcript" || e2e_fail "windowed: exit code not 0"
modes_restored windowed
echo "PASS"
