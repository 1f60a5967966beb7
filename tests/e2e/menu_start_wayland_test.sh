#!/usr/bin/env bash
# The menu start of menu_start_test as a Wayland client in Weston: no
# controlling terminal, standard input /dev/null, no sound output. The
# window shows the start-up question on the PC's text screen, P typed there
# goes on to the game in the same window, and Escape ends it with code 0 and
# the expected bytes, nothing of ALSA's on standard error.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
command -v setsid >/dev/null || e2e_fail "setsid is missing (package util-linux)"
export SDL_AUDIODRIVER=alsa ALSA_CARD=no-such-card
unset PULSE_SERVER PIPEWIRE_REMOTE
stacks_start_weston
PLAY_KEYS_WINDOW=$STACK_WESTON_WINDOW
PLAY_WHAT="the menu start on Wayland"

e2e_expect asked --no-audio --keys-instead eof
e2e_expect speaker --no-audio --keys-instead eof key 112
e2e_expect played --no-audio --keys-instead eof key 112 wait 1000 escape
[ "$(e2e_expected_exit played)" = 0 ] || e2e_fail "the expected run played did not end with 0"

e2e_start_in "$GAME_DIR" /dev/null env -u DISPLAY SDL_VIDEODRIVER=wayland setsid ./pulvaneta
play_find_screen asked
play_keys p
play_find_screen speaker
play_keys Escape
e2e_wait_game 10
[ "$GAME_RC" = 0 ] || e2e_fail "$PLAY_WHAT: exit code $GAME_RC, not 0"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/played.console" "$PLAY_WHAT: standard output"
if grep -q 'ALSA lib' "$E2E_TMP/stderr"; then
  cat "$E2E_TMP/stderr" >&2
  e2e_fail "$PLAY_WHAT: ALSA's library wrote to standard error"
fi
echo "PASS"
