# Shared by the end-to-end tests: a private X server, the real game started
# from its folder with its standard output read through a pipe, its window
# found, screenshots taken and compared with what the scripted host says the
# window should show, and everything stopped again however the test ends.
#
# Use: source this file, then e2e_init "$@" (GAME_DIR BUILD_DIR, as ctest
# passes them). Every e2e_* function fails the test with a message on error.

set -euo pipefail

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

e2e_note() { echo "$*" >&2; }

# Ends the test as skipped (ctest's SKIP_RETURN_CODE), saying why.
e2e_skip() {
  echo "SKIP: $*" >&2
  exit 77
}

# Sets E2E_AS_USER to what runs a command without root's right to read every
# file: nothing for a user, setpriv to the user nobody for root. Where root
# cannot become nobody (a user namespace that maps no such user), skips.
e2e_unprivileged() {
  command -v setpriv >/dev/null || e2e_fail "setpriv is missing (package util-linux)"
  E2E_AS_USER=()
  [ "$(id -u)" = 0 ] || return 0
  E2E_AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  "${E2E_AS_USER[@]}" true 2>/dev/null ||
    e2e_skip "root cannot become the user nobody (65534) here"
}

# GAME_DIR BUILD_DIR
e2e_init() {
  [ $# -ge 2 ] || e2e_fail "usage: $0 GAME_DIR BUILD_DIR"
  GAME_DIR=$(cd "$1" && pwd)
  BUILD_DIR=$(cd "$2" && pwd)
  EXPECTED_TOOL=$BUILD_DIR/tests/pulvaneta_frames
  # The upstream version, as the build took it from CMakeLists.txt.
  E2E_VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
  [ -n "$E2E_VERSION" ] || e2e_fail "no project version in $BUILD_DIR/CMakeCache.txt"
  [ -x "$GAME_DIR/pulvaneta" ] || e2e_fail "no game at $GAME_DIR/pulvaneta"
  [ -x "$EXPECTED_TOOL" ] || e2e_fail "no $EXPECTED_TOOL: build the pulvaneta_frames target"
  local tool
  for tool in Xvfb xdotool xwininfo import python3 dbus-daemon; do
    command -v "$tool" >/dev/null ||
      e2e_fail "$tool is missing (packages xvfb, xdotool, x11-utils, imagemagick, python3, dbus-daemon)"
  done
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/$(e2e_run_prefix).XXXXXXXX")
  XVFB_PID=
  GAME_PID=
  READER_PID=
  BUS_PID=
  WINDOW=
  trap e2e_cleanup EXIT
  # Everything the test starts carries these in its environment, the
  # services a bus activates too, which leave the test's process tree: the
  # test's cleanup stops what carries its own marker, and the run's last
  # test fails on what carries the run's.
  export PULVANETA_E2E_RUN=$BUILD_DIR PULVANETA_E2E_TEST=$E2E_TMP
  # A session's own folders, so that nothing the test starts reads or writes
  # those of whoever runs the tests.
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
  export HOME=$E2E_TMP/session-home XDG_RUNTIME_DIR=$E2E_TMP/session-runtime
  mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
  # Every desktop session has a bus; PULVANETA_E2E_BUS=none runs the tests
  # without one, as a bare X session or a console does.
  unset DBUS_SESSION_BUS_ADDRESS
  [ "${PULVANETA_E2E_BUS:-session}" = none ] || e2e_start_session_bus
}

# The start of the temporary folders of the tests of this build: a run's
# check finds their mounts by it, and not those of another build's tests.
e2e_run_prefix() { echo "pulvaneta-e2e-$(cksum <<<"$BUILD_DIR" | cut -d' ' -f1)"; }

# The longest wait for a session bus to start.
E2E_BUS_START_SECONDS=10

# A session bus of the test's own, as a desktop session starts one, with the
# session's services to activate (portals, the accessibility bus); the
# command in E2E_BUS_AS (default none), such as setpriv, runs it as another
# user. Exports DBUS_SESSION_BUS_ADDRESS; sets BUS_PID.
e2e_start_session_bus() {
  local dir=$E2E_TMP/bus
  mkdir -p "$dir"
  chmod 777 "$dir"
  : >"$dir/address"
  : >"$dir/pid"
  timeout "$E2E_BUS_START_SECONDS" ${E2E_BUS_AS[@]+"${E2E_BUS_AS[@]}"} dbus-daemon --session \
    --address="unix:dir=$dir" --fork --print-address=3 --print-pid=4 \
    3>"$dir/address" 4>"$dir/pid" </dev/null >"$dir/log" 2>&1 ||
    e2e_fail "the session bus did not start within $E2E_BUS_START_SECONDS s: $(cat "$dir/log")"
  BUS_PID=$(tr -dc 0-9 <"$dir/pid")
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$dir/address")
  [ -n "$BUS_PID" ] && [ -n "$DBUS_SESSION_BUS_ADDRESS" ] ||
    e2e_fail "the session bus gave no address: $(cat "$dir/log")"
  export DBUS_SESSION_BUS_ADDRESS
}

# Stops the session bus that e2e_start_session_bus started, and what it
# activated.
e2e_stop_session_bus() {
  [ -n "$BUS_PID" ] || return 0
  kill "$BUS_PID" 2>/dev/null || true
  e2e_stop_marked DBUS_SESSION_BUS_ADDRESS "$DBUS_SESSION_BUS_ADDRESS"
  BUS_PID=
  unset DBUS_SESSION_BUS_ADDRESS
}

# Tells the session bus the X display, as a session does once its display
# is up, for the services it activates afterwards.
e2e_bus_knows_display() {
  [ -n "$BUS_PID" ] || return 0
  timeout "$E2E_BUS_START_SECONDS" ${E2E_BUS_AS[@]+"${E2E_BUS_AS[@]}"} \
    dbus-update-activation-environment DISPLAY >"$E2E_TMP/bus/update.log" 2>&1 ||
    e2e_fail "the session bus did not take the display within $E2E_BUS_START_SECONDS s: $(cat "$E2E_TMP/bus/update.log")"
}

# The processes whose environment holds NAME=VALUE, but this shell's own.
e2e_marked_processes() {
  local file pid
  # One grep reads them all; a process that ends meanwhile is no error.
  for file in $(grep -lzxF -- "$1=$2" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] || echo "$pid"
  done
  return 0
}

# The mount points under the folders that start with PREFIX.
e2e_mounts_under() {
  local prefix=$1
  # The fifth field is the mount point, with blanks written as octal.
  awk -v prefix="$prefix" 'index($5, prefix) == 1 { print $5 }' /proc/self/mountinfo
}

# Stops the processes whose environment holds NAME=VALUE: asked first, then
# killed after a second.
e2e_stop_marked() {
  local pids _
  pids=$(e2e_marked_processes "$1" "$2")
  [ -n "$pids" ] || return 0
  kill $pids 2>/dev/null || true
  for _ in $(seq 20); do
    pids=$(e2e_marked_processes "$1" "$2")
    [ -n "$pids" ] || return 0
    sleep 0.05
  done
  kill -KILL $pids 2>/dev/null || true
}

# Unmounts what is mounted under FOLDER (a portal's FUSE file system
# outlives the portal when it is killed).
e2e_unmount_under() {
  local point
  for point in $(e2e_mounts_under "$1/" | sort -r); do
    fusermount3 -u -z "$point" 2>/dev/null || fusermount -u -z "$point" 2>/dev/null ||
      umount -l "$point" 2>/dev/null || true
  done
}

e2e_cleanup() {
  local pid
  for pid in "$GAME_PID" "$READER_PID" "$XVFB_PID" "$BUS_PID"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  [ -z "${E2E_TMP:-}" ] && return 0
  e2e_stop_marked PULVANETA_E2E_TEST "$E2E_TMP"
  e2e_unmount_under "$E2E_TMP"
  rm -rf "$E2E_TMP"
}

# An X server of its own on a free display, 1280 x 1024 at 24 bits, without a
# window manager. Sets and exports DISPLAY.
e2e_start_xvfb() { e2e_start_xvfb_screen 1280x1024x24; }

# An Xvfb with the screen WIDTHxHEIGHTxDEPTH on the first display number of
# tests/private_x_displays that no other server holds; sets XVFB_PID and
# exports DISPLAY. The number is named, not left to -displayfd: that takes
# the lowest free one, where desktops look for their Xwayland's, and takes
# no lock file, which is what those desktops and other X servers look at.
# Two tests that pick one number at once: the server that links the lock
# file first keeps it; the other one ends, and its test tries the next.
e2e_start_xvfb_screen() {
  local range first last number lock holder
  local taken='already active|Cannot establish any listening sockets|Could not create server lock file'
  range=$(grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/../private_x_displays")
  read -r first last <<<"$range"
  for ((number = first; number <= last; number++)); do
    lock=/tmp/.X$number-lock
    holder=$(tr -dc 0-9 2>/dev/null <"$lock") || holder=
    [ -n "$holder" ] && [ -d "/proc/$holder" ] && continue
    Xvfb ":$number" -screen 0 "$1" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    if e2e_xvfb_answers "$number"; then
      export DISPLAY=:$number
      e2e_bus_knows_display
      return 0
    fi
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    # Another server has the number, or another user's stale lock keeps it
    # from us; any other reason to end is a fault.
    grep -qE "$taken" "$E2E_TMP/xvfb.log" ||
      { cat "$E2E_TMP/xvfb.log" >&2; e2e_fail "Xvfb did not start"; }
  done
  e2e_fail "Xvfb did not start: every display number from $first to $last is taken"
}

# Whether the Xvfb XVFB_PID answers on display NUMBER within 10 s: its lock
# names it (else the answer could be another server's), and a client gets in.
# False as soon as it ends.
e2e_xvfb_answers() {
  local _
  for _ in $(seq 200); do
    kill -0 "$XVFB_PID" 2>/dev/null || return 1
    if [ "$(tr -dc 0-9 2>/dev/null <"/tmp/.X$1-lock")" = "$XVFB_PID" ] &&
      xwininfo -root -display ":$1" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.05
  done
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  cat "$E2E_TMP/xvfb.log" >&2
  e2e_fail "Xvfb did not answer on :$1 within 10 s"
}

# Starts COMMAND in folder DIR, reading STDIN_FILE; its standard output goes
# through a pipe into $E2E_TMP/stdout, its standard error into
# $E2E_TMP/stderr. The environment is the caller's. Sets GAME_PID.
e2e_start_in() {
  local dir=$1 input=$2
  shift 2
  rm -f "$E2E_TMP/stdout.pipe"
  mkfifo "$E2E_TMP/stdout.pipe"
  # Emptied here: the redirections below open the files only when their
  # background shells get to it, and until then a look at them found the
  # last run's words (on a busy machine, a probe's answer 20 ms after start).
  : >"$E2E_TMP/stdout"
  : >"$E2E_TMP/stderr"
  cat "$E2E_TMP/stdout.pipe" >"$E2E_TMP/stdout" &
  READER_PID=$!
  (cd "$dir" && exec "$@") <"$input" >"$E2E_TMP/stdout.pipe" 2>"$E2E_TMP/stderr" &
  GAME_PID=$!
}

# Starts the game in its folder (see e2e_start_in). STDIN_FILE: what it reads
# (default /dev/null).
e2e_start_game() { e2e_start_in "$GAME_DIR" "${1:-/dev/null}" ./pulvaneta; }

# Waits up to SECONDS for the game to end; sets GAME_RC.
e2e_wait_game() {
  local seconds=${1:-10} _
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$GAME_PID" 2>/dev/null; then
    e2e_fail "the game did not end within $seconds s"
  fi
  GAME_RC=0
  wait "$GAME_PID" || GAME_RC=$?
  GAME_PID=
  wait "$READER_PID" || true
  READER_PID=
}

# Finds the game's window; sets WINDOW.
e2e_find_window() {
  WINDOW=$(timeout 10 xdotool search --sync --name '^Pulvaneta$' 2>/dev/null | head -1) || true
  [ -n "$WINDOW" ] || { cat "$E2E_TMP/stderr" >&2; e2e_fail "no window named Pulvaneta"; }
}

# Sets WINDOW_WIDTH and WINDOW_HEIGHT: the window's client area.
e2e_window_size() {
  local info
  info=$(xwininfo -id "$WINDOW")
  WINDOW_WIDTH=$(sed -n 's/^ *Width: *\([0-9]*\).*/\1/p' <<<"$info")
  WINDOW_HEIGHT=$(sed -n 's/^ *Height: *\([0-9]*\).*/\1/p' <<<"$info")
}

# Keys to the game's window. Without a window manager nobody gives it the
# focus, so this does.
e2e_keys() {
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
  xdotool key --delay 50 "$@"
}

# The window's contents as a PPM file. On a busy machine import now and
# then fails to read the window's image ("Resource temporarily
# unavailable"): it is tried again, a few times.
e2e_screenshot() {
  local _
  for _ in 1 2 3 4 5; do
    import -window "$WINDOW" -depth 8 "ppm:$1" 2>"$E2E_TMP/import.log" && return 0
    sleep 0.2
  done
  cat "$E2E_TMP/import.log" >&2
  return 1
}

# What the scripted host says a run gives: NAME [--no-window] [--no-audio]
# [STEP...] (see tests/frames.cpp). Writes $E2E_TMP/NAME.ppm, .console, .info.
e2e_expect() {
  local name=$1
  shift
  (cd "$GAME_DIR" && "$EXPECTED_TOOL" "$E2E_TMP/$name" "$@") ||
    e2e_fail "the expected run $name failed"
}

# Puts the pointer on screen pixel X Y of the window, drawn at SCALE (2
# unless given): the middle of that pixel's block.
e2e_move_to() {
  local scale=${3:-2}
  xdotool mousemove --window "$WINDOW" $(($1 * scale + 1)) $(($2 * scale + 1))
}

# A click on screen pixel X Y, with time for the game to see the pointer
# there before the press and the release after it.
e2e_click_at() {
  e2e_move_to "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.3
}

# Brings the game, its window showing the start screen, into LOOP: main (the
# pointer on the board), button (on the quit button), about (the box open,
# which needs the expected run "about") or release (the button held down on
# the board), with time to get there.
e2e_enter_loop() {
  case $1 in
    main) e2e_move_to 150 150 ;;
    button) e2e_move_to $(e2e_point quit) ;;
    about)
      e2e_click_at $(e2e_point about)
      e2e_move_to 200 150
      e2e_expect_frame "$E2E_TMP/shot.ppm" about 2
      ;;
    release)
      e2e_move_to 150 150
      xdotool mousedown 1
      ;;
    *) e2e_fail "no loop named $1" ;;
  esac
  sleep 0.3
}

# The icons installed under SHARE (a share/ folder) for APP_ID: a PNG of the
# right size for every size of the hicolor theme, and the SVG of outlines.
e2e_expect_icons() {
  local share=$1 app_id=$2 size icon svg
  for size in 16 24 32 48 64 128 256 512; do
    icon=$share/icons/hicolor/${size}x$size/apps/$app_id.png
    [ -f "$icon" ] || e2e_fail "no $size px icon"
    [ "$(e2e_pixels size "$icon")" = "${size}x$size" ] || e2e_fail "the $size px icon has another size"
  done
  svg=$share/icons/hicolor/scalable/apps/$app_id.svg
  [ -f "$svg" ] || e2e_fail "no SVG icon"
  ! grep -q '<text' "$svg" || e2e_fail "the SVG icon has text elements"
}

# The screen point NAME (see tests/screen_points.h) as "X Y".
e2e_point() { "$EXPECTED_TOOL" --point "$1" || e2e_fail "no point named $1"; }

# The exit code that the expected run NAME gave ("running" if it went on).
e2e_expected_exit() { sed -n 's/^exit //p' "$E2E_TMP/$1.info"; }

# The cursor of the expected run NAME: sets CURSOR_X, CURSOR_Y, CURSOR_VISIBLE.
e2e_expected_cursor() {
  read -r _ CURSOR_X CURSOR_Y CURSOR_VISIBLE < <(grep '^cursor ' "$E2E_TMP/$1.info")
}

# Prints how many screen pixels of the screenshot SHOT differ from the
# expected frame NAME, the cursor's box left out. The frame lies in SHOT at
# SCALE with its top-left corner at OFFSET_X OFFSET_Y (default 0 0).
e2e_frame_differences() {
  local shot=$1 name=$2 scale=$3 offset_x=${4:-0} offset_y=${5:-0}
  local mask=()
  e2e_expected_cursor "$name"
  if [ "$CURSOR_VISIBLE" = 1 ]; then
    mask=(--mask "$CURSOR_X,$CURSOR_Y,$((CURSOR_X + 10)),$((CURSOR_Y + 18))")
  fi
  # Each screen pixel is a SCALE x SCALE block: one pixel of it stands for
  # it. A screenshot too small for the frame says its size instead.
  e2e_pixels differences "$shot" "$E2E_TMP/$name.ppm" --sample "640x480+$offset_x+$offset_y:$scale" \
    "${mask[@]}"
}

# The project's own reading of pictures (see pixels.py): no answer depends
# on an image tool's printing or drawing.
e2e_pixels() { python3 "$(dirname "${BASH_SOURCE[0]}")/pixels.py" "$@"; }

# Takes screenshots until the window shows the expected frame NAME (the
# frame may not have arrived yet); the last one stays in SHOT, and
# E2E_SHOT_TIME the wall clock (seconds) just before it was taken. SCALE
# [OFFSET_X OFFSET_Y] as for e2e_frame_differences.
e2e_expect_frame() {
  local shot=$1 differences= _
  for _ in $(seq 30); do
    if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
      e2e_wait_game 1
      cat "$E2E_TMP/stderr" >&2
      e2e_fail "the game ended with code $GAME_RC before showing the expected frame $2"
    fi
    E2E_SHOT_TIME=$EPOCHREALTIME
    e2e_screenshot "$shot"
    differences=$(e2e_frame_differences "$@")
    [ "$differences" = 0 ] && return 0
    sleep 0.2
  done
  e2e_fail "the window differs from the expected frame $2 in $differences pixels"
}

# Fails unless everything of SHOT outside the frame (SCALE, OFFSET_X,
# OFFSET_Y) is black.
e2e_borders_black() {
  local shot=$1 scale=$2 x=$3 y=$4 brightest
  brightest=$(e2e_pixels brightest "$shot" "$x,$y,$((x + 640 * scale - 1)),$((y + 480 * scale - 1))")
  [ "$brightest" = 0 ] || e2e_fail "the borders are not black (brightest $brightest)"
}

# The colour of window pixel X Y of SHOT as "R,G,B".
e2e_pixel() { e2e_pixels pixel "$1" "$2" "$3"; }

# Fails unless FILE holds exactly the bytes of EXPECTED_FILE.
e2e_same_bytes() {
  local file=$1 wanted=$2 what=$3
  if ! cmp -s "$file" "$wanted"; then
    echo "--- $what, wanted:" >&2
    od -c "$wanted" >&2
    echo "--- got:" >&2
    od -c "$file" >&2
    e2e_fail "$what differs"
  fi
}

# What the game writes last after a normal quit, as a printf format.
E2E_EXIT_LINES='Pulvaneta for DOS 0.9\r\nNaprogramovali K.O.V.programs v roku 1996 [http://kovprograms.sk]\r\n'

# Waits for the game to end after a quit by WAY (Escape, the quit button):
# exit code 0, and standard output exactly that of the expected run "quit",
# which ended with 0 as well.
e2e_expect_quit_end() {
  local way=$1
  e2e_wait_game 10
  [ "$GAME_RC" = 0 ] || { cat "$E2E_TMP/stderr" >&2; e2e_fail "exit code $GAME_RC after $way, not 0"; }
  [ "$(e2e_expected_exit quit)" = 0 ] || e2e_fail "the expected run did not end with 0"
  e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/quit.console" "standard output"
}

# Fails unless FILE ends with the bytes of printf FORMAT.
e2e_ends_with() {
  local file=$1 format=$2 what=$3
  printf "$format" >"$E2E_TMP/tail"
  local length
  length=$(stat -c %s "$E2E_TMP/tail")
  tail -c "$length" "$file" | cmp -s - "$E2E_TMP/tail" || {
    od -c "$file" >&2
    e2e_fail "$what does not end as it should"
  }
}

# The game's peak resident memory in KiB, while it runs.
e2e_peak_rss_kib() {
  sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$GAME_PID/status"
}
