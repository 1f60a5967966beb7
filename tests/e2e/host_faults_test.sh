#!/usr/bin/env bash
# What the host around the game can do wrong: the X server going away in the
# middle of a game (the game ends at once with exit code 1 and one line on
# standard error, no core, its terminal left as it was), DISPLAY naming a
# server that does not exist (the graphics error, exit code 1),
# XDG_RUNTIME_DIR and HOME unset (the game plays as ever), an SDL without
# the game's functions (no sound, no graphics, a line saying why), and no file
# handle left for the game's files (the run-time error report for too many
# open files, 4; at any limit never a crash or a hang).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pty_lib.sh"
e2e_init "$@"
export SDL_AUDIODRIVER=dummy
display_lost='pulvaneta: the connection to the display was lost'

# The X server killed while the game waits in its main loop, on a terminal.
e2e_start_xvfb
xdotool mousemove 5 1020
pty_start
e2e_find_window
e2e_expect start
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
kill -KILL "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
# What a killed server leaves behind, unless another test's server has taken
# the number over since.
if [ "$({ tr -dc 0-9 <"/tmp/.X${DISPLAY#:}-lock"; } 2>/dev/null)" = "$XVFB_PID" ]; then
  rm -f "/tmp/.X${DISPLAY#:}-lock" "/tmp/.X11-unix/X${DISPLAY#:}"
fi
XVFB_PID=
pty_wait 5
[ "$GAME_RC" = 1 ] || e2e_fail "the X server gone: exit code $GAME_RC, not 1"
grep -qF "$display_lost" "$PTY_STATE/transcript" ||
  e2e_fail "the X server gone: no line saying so: $(cat -v "$PTY_STATE/transcript")"
[ "$(grep -c . <(grep -a "pulvaneta:" "$PTY_STATE/transcript"))" = 1 ] ||
  e2e_fail "the X server gone: more than one line of its own"
pty_modes_restored "the X server gone"

# The same through pipes, with the game in the About box: standard output
# holds the program's bytes only, standard error the one line.
e2e_start_xvfb
xdotool mousemove 5 1020
e2e_start_game
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
xdotool mousemove --window "$WINDOW" 991 741 click 1
kill -TERM "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
XVFB_PID=
e2e_wait_game 5
[ "$GAME_RC" = 1 ] || e2e_fail "the X server ended: exit code $GAME_RC, not 1"
[ "$(cat "$E2E_TMP/stderr")" = "$display_lost" ] ||
  e2e_fail "the X server ended: standard error: $(cat "$E2E_TMP/stderr")"
e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/start.console" "the X server ended: standard output"

# A display that does not exist: a number held by a lock file of this test,
# as a server holds its own, so that no other test's X server (which skips a
# number whose lock names a live process) takes it meanwhile.
unused_display=
for number in $(seq 500 599); do
  lock=/tmp/.X$number-lock
  [ -e "/tmp/.X11-unix/X$number" ] && continue
  # noclobber: the lock is made only if nobody has it, in one step.
  if (set -o noclobber; printf '%10d\n' $$ >"$lock") 2>/dev/null; then
    unused_display=:$number
    trap 'rm -f "$lock"; e2e_cleanup' EXIT
    break
  fi
done
[ -n "$unused_display" ] || e2e_fail "no display number free for the test"
graphics_error='BGI Error: Graphics not initialized (use InitGraph)\r\n'
for driver in "" x11; do
  SDL_VIDEODRIVER=$driver DISPLAY=$unused_display e2e_start_game
  e2e_wait_game 10
  [ "$GAME_RC" = 1 ] || e2e_fail "no such display (driver '$driver'): exit code $GAME_RC, not 1"
  e2e_ends_with "$E2E_TMP/stdout" "$graphics_error" "no such display (driver '$driver')"
done

# An SDL that lacks the game's functions (a library of that name with none
# in it, found first): no sound output, so the prompt, answered P; then the
# graphics error, and at the end one line saying why.
mkdir -p "$E2E_TMP/no-sdl"
cc -shared -o "$E2E_TMP/no-sdl/libSDL2-2.0.so.0" -x c /dev/null
printf p >"$E2E_TMP/answer"
LD_LIBRARY_PATH=$E2E_TMP/no-sdl e2e_start_game "$E2E_TMP/answer"
e2e_wait_game 10
[ "$GAME_RC" = 1 ] || e2e_fail "no usable SDL: exit code $GAME_RC, not 1"
grep -qF ' Zvukova karta nie je zavedena.' "$E2E_TMP/stdout" || e2e_fail "no usable SDL: no prompt"
e2e_ends_with "$E2E_TMP/stdout" "$graphics_error" "no usable SDL"
[ "$(cat "$E2E_TMP/stderr")" = "pulvaneta: SDL could not be loaded: libSDL2-2.0.so.0 has no SDL_CaptureMouse" ] ||
  e2e_fail "no usable SDL: standard error: $(cat "$E2E_TMP/stderr")"

# XDG_RUNTIME_DIR and HOME unset: a whole game, quit by Escape.
e2e_start_xvfb
xdotool mousemove 5 1020
e2e_expect quit escape
saved_home=${HOME-} saved_runtime=${XDG_RUNTIME_DIR-}
unset XDG_RUNTIME_DIR HOME
e2e_start_game
export HOME=$saved_home
[ -z "$saved_runtime" ] || export XDG_RUNTIME_DIR=$saved_runtime
e2e_find_window
tr '\0' '\n' <"/proc/$GAME_PID/environ" | grep -qE '^(HOME|XDG_RUNTIME_DIR)=' &&
  e2e_fail "the game was started with HOME or XDG_RUNTIME_DIR"
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
e2e_keys Escape
e2e_expect_quit_end "Escape without XDG_RUNTIME_DIR and HOME"

# No file handle left in the middle of a game: the limit lowered to the
# handles the game holds, then the About box opened, which reads the clip.
command -v prlimit >/dev/null || e2e_fail "prlimit is missing (package util-linux)"
xdotool mousemove 5 1020
e2e_start_game
e2e_find_window
e2e_expect_frame "$E2E_TMP/shot.ppm" start 2
lowest_free=0
while [ -e "/proc/$GAME_PID/fd/$lowest_free" ]; do lowest_free=$((lowest_free + 1)); done
prlimit --pid "$GAME_PID" --nofile="$lowest_free:$lowest_free"
xdotool mousemove --window "$WINDOW" 991 741 click 1
e2e_wait_game 10
[ "$GAME_RC" = 4 ] || e2e_fail "no file handle left: exit code $GAME_RC, not 4"
e2e_ends_with "$E2E_TMP/stdout" 'Runtime error 004 at 0000:0A21.\r\n' "no file handle left"

# Limits on open files from the lowest up to one that lets the game play:
# each run ends by itself or plays, never crashes or hangs. Below some limit
# the system cannot even load the executable's libraries; a little above,
# SDL cannot be loaded (no sound output: the prompt, which the end of input
# ends, and a line saying why), the connection to the display cannot be made
# (the graphics error) or the knock clip cannot be opened (the report for
# too many open files). Just below the limit that plays as ever, the game
# may also play with the bitmap font in place of a stroked one whose file
# found no handle free (the graphics library's own fallback): which limit
# that is depends on what else holds a handle at that moment (the session
# bus's connection, the sound output's opening), so it comes with the load.
# Such a run is played and ended too, and the limits go on up to one that
# shows the start screen as ever.
shown=no
for limit in $(seq 4 16); do
  xdotool mousemove 5 1020
  e2e_start_in "$GAME_DIR" /dev/null prlimit --nofile="$limit" ./pulvaneta
  # It either ends at start-up or opens its window; then Escape ends it.
  # The window is found by the game's process: with a handle or two too few
  # for Xlib to convert the title (it reads its locale's files), the window
  # has none, and which limit that is depends on what else holds a handle
  # then (the session bus's connection, the sound output's opening).
  WINDOW=
  for _ in $(seq 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    WINDOW=$(xdotool search --pid "$GAME_PID" 2>/dev/null | head -1) || true
    [ -n "$WINDOW" ] && break
    sleep 0.1
  done
  if kill -0 "$GAME_PID" 2>/dev/null; then
    [ -n "$WINDOW" ] || e2e_fail "$limit open files: neither ended nor opened its window"
    for _ in $(seq 30); do
      e2e_screenshot "$E2E_TMP/shot.ppm"
      [ "$(e2e_frame_differences "$E2E_TMP/shot.ppm" start 2)" = 0 ] && { shown=yes; break; }
      sleep 0.2
    done
    [ "$shown" = yes ] ||
      e2e_note "$limit open files: the game plays, not as ever (a font file found no handle)"
    e2e_keys Escape
  fi
  e2e_wait_game 10
  case $GAME_RC in
    4) e2e_ends_with "$E2E_TMP/stdout" 'Runtime error 004 at 0000:0A21.\r\n' "$limit open files" ;;
    0 | 1) ;;  # played, or could not reach the display: the graphics error
    255) grep -q "^pulvaneta: SDL could not be loaded: " "$E2E_TMP/stderr" ||
      e2e_fail "$limit open files: exit code 255: $(cat "$E2E_TMP/stderr")" ;;
    127) grep -q "error while loading shared libraries" "$E2E_TMP/stderr" ||
      e2e_fail "$limit open files: exit code 127: $(cat "$E2E_TMP/stderr")" ;;
    *) e2e_fail "$limit open files: exit code $GAME_RC: $(cat "$E2E_TMP/stderr")" ;;
  esac
  [ "$GAME_RC" = 0 ] && [ "$shown" = yes ] && break
done
[ "$shown" = yes ] || e2e_fail "16 open files are not enough to play as ever"
echo "PASS"
