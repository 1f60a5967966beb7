#!/usr/bin/env bash
# The game stopped by Ctrl-Z on its terminal and continued by the shell's fg,
# in an interactive shell with job control: at the start-up prompt the shell
# gets its terminal back in the modes it had, and after fg the game reads its
# keys one by one again; in graphics mode the window plays on after fg. Each
# time the game ends as usual and the terminal is left in its old modes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# Without line editing the shell leaves the terminal's modes alone, so that
# they are the game's.
shell=(bash --norc --noprofile --noediting -i)

# Waits up to 10 s for the shell's child, the game, to be in process STATE
# (T stopped, S sleeping...); sets GAME.
wait_for_game_state() {
  local wanted=$1 state= _
  for _ in $(seq 200); do
    GAME=$(pgrep -P "$GAME_PID" -x pulvaneta | head -1) || true
    if [ -n "$GAME" ]; then
      state=$(awk '{print $3}' "/proc/$GAME/stat" 2>/dev/null) || state=
      [ "$state" = "$wanted" ] && return 0
    fi
    sleep 0.05
  done
  e2e_fail "the game was not in state $wanted within 10 s (${state:-no game})"
}

# Waits up to 10 s for the game to have ended, so that what is typed next
# goes to the shell.
wait_for_no_game() {
  local _
  for _ in $(seq 200); do
    pgrep -P "$GAME_PID" -x pulvaneta >/dev/null || return 0
    sleep 0.05
  done
  e2e_fail "the game did not end within 10 s"
}

# Waits up to 10 s for the terminal to be in MODES (raw or cooked).
wait_for_modes() {
  local wanted=$1 _
  for _ in $(seq 200); do
    [ "$(pty_modes_now)" = "$wanted" ] && return 0
    sleep 0.05
  done
  e2e_fail "the terminal was not $wanted within 10 s"
}

e2e_start_xvfb
xdotool mousemove 5 1020
e2e_expect start
pty_start terminal "${shell[@]}"

# At the start-up prompt: raw while it waits, the old modes while stopped,
# raw again after fg, and K still answers it.
pty_type 'DISPLAY= SDL_AUDIODRIVER=no-such-driver ./pulvaneta\n'
pty_wait_for_output '  P = pokracovat'
wait_for_game_state S
wait_for_modes raw
pty_type '\032'
wait_for_game_state T
wait_for_modes cooked
pty_type 'fg\n'
wait_for_game_state S
wait_for_modes raw
pty_type k
wait_for_no_game
pty_type 'echo "prompt rc=$?"\n'
pty_wait_for_output 'prompt rc=0'

# In graphics mode: stopped and continued, the window answers Escape.
pty_type 'SDL_AUDIODRIVER=dummy ./pulvaneta\n'
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
wait_for_game_state S
pty_type '\032'
wait_for_game_state T
pty_type 'fg\n'
wait_for_game_state S
wait_for_modes cooked
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
e2e_keys Escape
wait_for_no_game
pty_type 'echo "window rc=$?"\n'
pty_wait_for_output 'window rc=0'

pty_type 'exit\n'
pty_wait 10
pty_modes_restored "stopped and continued"
echo "PASS"
