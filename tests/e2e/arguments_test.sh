#!/usr/bin/env bash
# The executable's command line: --help and --version print their text and
# exit 0 (1 when it cannot be written) before anything opens (no display, no
# sound, no game files needed, standard input left unread); the first of them wins. Any other argument is
# ignored, as the DOS program ignored its command line: the game runs as
# without arguments.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

usage='Usage: pulvaneta [--help | --version]
A sliding-tile puzzle: press a tile next to the empty cell to slide it in.
Escape or "Koniec" quits; Alt+Enter toggles fullscreen.
The game reads its fonts and clips from the current folder; see pulvaneta(6).'
version="pulvaneta $E2E_VERSION"

empty=$E2E_TMP/empty
mkdir "$empty"
# Each case: the wanted standard output, then the arguments.
check_answer() {
  local wanted=$1 output rc=0
  shift
  output=$(cd "$empty" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=disk "$GAME_DIR/pulvaneta" "$@" <<<"k" 2>"$E2E_TMP/stderr") || rc=$?
  [ "$rc" = 0 ] || e2e_fail "pulvaneta $*: exit code $rc"
  [ "$output" = "$wanted" ] || e2e_fail "pulvaneta $*: printed '$output'"
  [ ! -s "$E2E_TMP/stderr" ] || e2e_fail "pulvaneta $*: wrote on standard error: $(cat "$E2E_TMP/stderr")"
  [ -z "$(ls -A "$empty")" ] || e2e_fail "pulvaneta $*: made $(ls -A "$empty")"
}
check_answer "$usage" --help
check_answer "$version" --version
check_answer "$usage" other --help --version
check_answer "$version" --version --help -x
# An answer that cannot be written is no success.
for option in --help --version; do
  rc=0
  (cd "$empty" && "$GAME_DIR/pulvaneta" "$option" >/dev/full 2>/dev/null) || rc=$?
  [ "$rc" = 1 ] || e2e_fail "pulvaneta $option on a full device: exit code $rc, not 1"
done

# Other arguments change nothing: without a display the game stops with the
# graphics error after its sound-card line, exactly as without them.
run_without_display() {
  local name=$1 rc=0
  shift
  (cd "$GAME_DIR" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
    ./pulvaneta "$@" </dev/null >"$E2E_TMP/$name.out" 2>/dev/null) || rc=$?
  echo "$rc" >"$E2E_TMP/$name.rc"
}
run_without_display plain
run_without_display ignored -h --helpme -version /? --
[ "$(cat "$E2E_TMP/plain.rc")" = 1 ] || e2e_fail "without a display the exit code is not 1"
[ -s "$E2E_TMP/plain.out" ] || e2e_fail "without a display the game printed nothing"
cmp -s "$E2E_TMP/plain.rc" "$E2E_TMP/ignored.rc" || e2e_fail "other arguments change the exit code"
e2e_same_bytes "$E2E_TMP/ignored.out" "$E2E_TMP/plain.out" "standard output with other arguments"
echo "PASS"
