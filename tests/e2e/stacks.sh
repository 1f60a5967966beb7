# The desktops players run, each started here from its Debian package for
# one test: a Weston compositor (its X11 backend on the test's private Xvfb,
# so that xdotool drives its seat and xwd reads its output) with Xwayland, a
# reparenting window manager (openbox), and the sound servers (PulseAudio,
# PipeWire with WirePlumber and pipewire-pulse), whose null sink's monitor
# parec records as what the player hears.
#
# Use: source lib.sh, then this file, then e2e_init "$@" and stacks_init.
# Each server gets its own runtime folder: as root they would otherwise
# share (or refuse) one, and parallel tests must not meet.

stacks_init() {
  STACK_PIDS=()
  trap 'stacks_cleanup; e2e_cleanup' EXIT
}

stacks_cleanup() {
  local pid
  # Last started, first stopped: the clients before their servers.
  for ((i = ${#STACK_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${STACK_PIDS[i]}
    if kill -0 "$pid" 2>/dev/null; then
      kill -CONT "$pid" 2>/dev/null || true
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}

# Stops the desktop and its X server.
stacks_stop() {
  stacks_cleanup
  STACK_PIDS=()
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# GAME_DIR becomes a copy of the game's folder that every user can read:
# sway runs its clients as nobody when the test runs as root.
stacks_game_for_every_user() {
  cp -r "$GAME_DIR" "$E2E_TMP/game"
  chmod -R a+rX "$E2E_TMP/game"
  GAME_DIR=$E2E_TMP/game
}

# Stops the desktop and its X server, then starts KIND anew on a new X
# server (stacks_start_nested's arguments): a test that plays a second kind
# of client on the same desktop starts from a desktop that saw nothing.
stacks_restart_nested() {
  stacks_stop
  stacks_start_nested "$@"
}

# Skips the test (exit 77, ctest's skip code) when a program is missing:
# scripts/setup-deps installs them all, so this is only a machine without.
stacks_need() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/setup-deps test installs it)"
      exit 77
    fi
  done
}

# A fresh folder of mode 0700 under the test's temporary folder.
stacks_runtime_dir() {
  local dir=$E2E_TMP/$1
  rm -rf "$dir"
  mkdir -m 700 -p "$dir"
  echo "$dir"
}

# Waits up to SECONDS for COMMAND to succeed; fails with WHAT and the
# command's last words otherwise.
stacks_wait_for() {
  local seconds=$1 what=$2 _
  shift 2
  for _ in $(seq $((seconds * 20))); do
    "$@" >"$E2E_TMP/wait.out" 2>&1 && return 0
    sleep 0.05
  done
  e2e_fail "$what ($* said: $(tail -3 "$E2E_TMP/wait.out"))"
}

# Weston, its X11 backend on an Xvfb of its own, with an output of WIDTH x
# HEIGHT (default 1280 x 1024) at SCALE (default 1), its desktop shell and
# Xwayland. The X screen is 16 pixels wider than the output: Weston takes
# the pointer's place from its entering the output's window, and moves it
# by the motions after that, so the pointer enters from there once. Sets
# STACK_X_DISPLAY (the Xvfb, where input goes in and the picture is read),
# STACK_XWAYLAND_DISPLAY, and exports WAYLAND_DISPLAY and XDG_RUNTIME_DIR;
# DISPLAY is the Xvfb's.
stacks_start_weston() {
  local width=${1:-1280} height=${2:-1024} scale=${3:-1} runtime
  stacks_need weston Xwayland xwd
  stacks_start_xvfb $((width + 16)) "$height"
  STACK_SCREEN_SIZE=${width}x$height
  runtime=$(stacks_runtime_dir weston-runtime)
  STACK_X_DISPLAY=$DISPLAY
  XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --socket=wayland-test \
    --width=$((width / scale)) --height=$((height / scale)) --scale="$scale" --xwayland \
    --idle-time=0 --no-config >"$E2E_TMP/weston.log" 2>&1 &
  STACK_PIDS+=($!)
  WESTON_PID=$!
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test
  stacks_wait_for 20 "Weston did not start: $(tail -5 "$E2E_TMP/weston.log")" \
    grep -q 'xserver listening on display' "$E2E_TMP/weston.log"
  STACK_XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
    "$E2E_TMP/weston.log" | head -1)
  stacks_wait_for 20 "Weston's shell did not start" grep -q 'launching.*weston-desktop-shell' \
    "$E2E_TMP/weston.log"
  STACK_WESTON_WINDOW=$(xdotool search --sync --classname weston-1 2>/dev/null | head -1)
  # The keys' way in: Weston's window takes the X server's focus now, before
  # any client has the keyboard. Taken at the first key instead, the change
  # has Weston take the keyboard from its client and give it back (focus out,
  # then in), and under load the key typed right after was lost.
  xdotool windowfocus "$STACK_WESTON_WINDOW"
  stacks_wait_for 10 "Weston's window did not take the focus" stacks_focus_is "$STACK_WESTON_WINDOW"
  xdotool mousemove $((width + 8)) 8
  sleep 0.2
  xdotool mousemove $((width - 5)) $((height - 5))
  # The X focus on Weston's window for good, before any client: the focus
  # that follows the pointer, moved from there later by the keys' focusing,
  # took Weston's seat's keyboard from the game (a leave, and no enter
  # after it on a busy machine), and the keys went to nobody.
  xdotool windowfocus --sync "$STACK_WESTON_WINDOW"
  sleep 0.8
}

# A nested desktop KIND (mutter, kwin or sway) on an Xvfb of its own, with an
# output of WIDTH x HEIGHT (default 1280 x 1024) at SCALE (default 1), and
# its Xwayland: as a player's GNOME or KDE Plasma session runs the
# game, each from its Debian package, as a window on the test's X server
# (which needs no seat, and whose picture xwd reads). Sets STACK_X_DISPLAY,
# STACK_XWAYLAND_DISPLAY, STACK_NESTED_WINDOW (the desktop's window on the
# Xvfb, which takes the keys) and, where the desktop needs it,
# STACK_POINTER_ENTERS (see play_pointer_to), for mutter STACK_NESTED_PID
# (its process, Xwayland's parent), and exports WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR and XAUTHORITY (Xwayland's; the Xvfb asks for none).
# KIND sway runs as nobody when the test is root: STACK_AS_USER is what runs
# a client as the desktop's user (empty when that is the test's own).
stacks_start_nested() {
  local kind=$1 width=${2:-1280} height=${3:-1024} scale=${4:-1} runtime log
  STACK_POINTER_ENTERS=
  STACK_AS_USER=()
  STACK_SCREEN_SIZE=${width}x$height
  # 16 pixels to the right of the output, for the pointer to enter from
  # (see stacks_start_weston).
  stacks_start_xvfb $((width + 16)) "$height"
  STACK_X_DISPLAY=$DISPLAY
  runtime=$(stacks_runtime_dir "$kind-runtime")
  log=$E2E_TMP/$kind.log
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test
  case $kind in
    mutter)
      stacks_need mutter Xwayland xwd
      # mutter 49 and later run no nested X11 output any more (only
      # headless, or in a devkit viewer Debian does not ship): there is no
      # picture on the X server underneath to read.
      if ! mutter --help 2>&1 | grep -q -- '--nested'; then
        echo "SKIP: $(mutter --version 2>&1 | head -1) runs no nested mode on an X server (no --nested), and the test reads the desktop's picture there"
        exit 77
      fi
      MUTTER_DEBUG_DUMMY_MODE_SPECS=${width}x$height MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$scale \
        mutter --nested --wayland-display=wayland-test >"$log" 2>&1 &
      STACK_PIDS+=($!)
      STACK_NESTED_PID=$!
      stacks_wait_for 20 "mutter did not start: $(tail -5 "$log")" \
        grep -q 'Using public X11 display' "$log"
      STACK_XWAYLAND_DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log" | head -1)
      stacks_wait_for 20 "mutter made no Xwayland authority" \
        sh -c 'ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*'
      XAUTHORITY=$(ls "$runtime"/.mutter-Xwaylandauth.* | head -1)
      # Its X11 backend takes the pointer's place from the pointer entering
      # the output's window, and from none of the motions after.
      STACK_POINTER_ENTERS=$((width + 8))
      ;;
    kwin)
      stacks_need kwin_wayland Xwayland xwd
      # A copy: the package gives kwin_wayland a file capability, which a
      # container's bounding set may not allow to exec; a copy has none and
      # runs as KWin runs without it.
      cp /usr/bin/kwin_wayland "$E2E_TMP/kwin_wayland"
      # The session KWin starts tells its X display, and is stopped with it.
      cat >"$E2E_TMP/kwin-session" <<SESSION
#!/bin/sh
echo \$\$ >"$E2E_TMP/kwin-session.pid"
echo "\$DISPLAY" >"$E2E_TMP/kwin-display"
exec sleep 600
SESSION
      chmod +x "$E2E_TMP/kwin-session"
      : >"$E2E_TMP/kwin-display"
      QT_QPA_PLATFORM=wayland-org.kde.kwin.qpa "$E2E_TMP/kwin_wayland" --x11-display "$DISPLAY" \
        --socket wayland-test --xwayland --width $((width / scale)) --height $((height / scale)) \
        --scale "$scale" --no-lockscreen --no-global-shortcuts \
        --exit-with-session "$E2E_TMP/kwin-session" >"$log" 2>&1 &
      STACK_PIDS+=($!)
      stacks_wait_for 30 "KWin did not start its Xwayland: $(tail -5 "$log")" \
        grep -q '[0-9]' "$E2E_TMP/kwin-display"
      STACK_PIDS+=("$(cat "$E2E_TMP/kwin-session.pid")")
      STACK_XWAYLAND_DISPLAY=$(head -1 "$E2E_TMP/kwin-display")
      XAUTHORITY=$(tr '\0' '\n' <"/proc/$(cat "$E2E_TMP/kwin-session.pid")/environ" |
        sed -n 's/^XAUTHORITY=//p')
      ;;
    sway)
      stacks_need sway Xwayland xwd
      # sway refuses to run as root, and its Xwayland lets in only clients
      # of its own user: as root, the desktop and the game run as nobody.
      e2e_unprivileged
      STACK_AS_USER=("${E2E_AS_USER[@]}")
      chmod a+x "$E2E_TMP"
      local home
      home=$(stacks_runtime_dir sway-home)
      if [ "${#STACK_AS_USER[@]}" != 0 ]; then chown 65534:65534 "$runtime" "$home"; fi
      # The session tells its displays, from sway's own environment; a
      # comma between them, as the X one is empty when Xwayland did not start.
      cat >"$E2E_TMP/sway.config" <<CONFIG
output * mode ${width}x$height scale $scale
exec sh -c 'echo "\$DISPLAY,\$WAYLAND_DISPLAY" >"$runtime/displays"'
CONFIG
      chmod a+r "$E2E_TMP/sway.config"
      unset XAUTHORITY
      "${STACK_AS_USER[@]}" env -u WAYLAND_DISPLAY HOME="$home" WLR_BACKENDS=x11 \
        WLR_RENDERER=pixman sway -c "$E2E_TMP/sway.config" >"$log" 2>&1 &
      STACK_PIDS+=($!)
      stacks_wait_for 30 "sway did not start: $(tail -5 "$log")" test -s "$runtime/displays"
      IFS=, read -r STACK_XWAYLAND_DISPLAY WAYLAND_DISPLAY <"$runtime/displays"
      ;;
    *) e2e_fail "no nested desktop named $kind" ;;
  esac
  [ -z "${XAUTHORITY:-}" ] || export XAUTHORITY
  # An empty display: the desktop started no Xwayland; its log says why.
  [ -n "$STACK_XWAYLAND_DISPLAY" ] ||
    e2e_fail "the Xwayland of $kind did not start: $(stacks_xwayland_trouble "$log")"
  stacks_wait_for 30 "the Xwayland of $kind did not answer" \
    "${STACK_AS_USER[@]}" xdpyinfo -display "$STACK_XWAYLAND_DISPLAY"
  # The desktop's output: the one mapped window on the Xvfb.
  STACK_NESTED_WINDOW=$(xwininfo -root -children |
    awk '$1 ~ /^0x/ && $0 !~ /has no name/ { print $1; exit }')
  xdotool mousemove $((width + 8)) 8
  sleep 0.2
  xdotool mousemove $((width - 5)) $((height - 5))
  sleep 0.8
}

# What the desktop's LOG says of its Xwayland, the last lines of it.
stacks_xwayland_trouble() {
  local said
  said=$(grep -iE 'xwayland|display' "$1" | tail -3)
  # wlroots tries 0 to 32 only, and says so.
  if grep -q 'No display available' "$1"; then
    echo "no display number free (the X servers of the machine hold 0 to 32): $said"
  else
    echo "${said:-its log says nothing of it: $(tail -3 "$1")}"
  fi
}

# An Xvfb of WIDTH x HEIGHT, as e2e_start_xvfb starts one.
stacks_start_xvfb() { e2e_start_xvfb_screen "$1x$2x24"; }

# Whether the X server's focus is on WINDOW.
stacks_focus_is() {
  [ "$(xdotool getwindowfocus)" = "$1" ]
}

# Keys to Weston's seat: its X11 window has the X server's focus.
stacks_weston_keys() {
  DISPLAY=$STACK_X_DISPLAY xdotool windowfocus "$STACK_WESTON_WINDOW" 2>/dev/null || true
  DISPLAY=$STACK_X_DISPLAY xdotool key --delay 50 "$@"
}

# What the X server underneath shows (Weston's output, or the window
# manager's screen), as a PPM file.
stacks_screenshot() {
  xwd -display "$STACK_X_DISPLAY" -root -silent |
    e2e_pixels to-ppm xwd:- "$1" "${STACK_SCREEN_SIZE:-1280x1024}+0+0"
}

# openbox on the X server in DISPLAY; returns once it manages the screen.
stacks_start_openbox() {
  stacks_need openbox xwd
  STACK_X_DISPLAY=$DISPLAY
  local home
  home=$(stacks_runtime_dir openbox-home)
  HOME=$home openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  STACK_PIDS+=($!)
  stacks_wait_for 20 "openbox did not start: $(cat "$E2E_TMP/openbox.log")" \
    sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# A sound server of KIND: pulseaudio, or pipewire (with WirePlumber and
# pipewire-pulse, on a session bus of its own, as a desktop runs them), with
# one sink, "heard", a null sink at 48 kHz mono. Exports XDG_RUNTIME_DIR and
# PULSE_SERVER; sets STACK_SOUND_PIDS (the servers, for stopping them).
# With "again" as a second argument, starts the server once more in the
# runtime folder of the first start (after stacks_kill_sound), as a session
# does that restarts its sound server.
stacks_start_sound() {
  local kind=$1 again=${2:-} runtime home
  stacks_need parec pactl
  if [ -n "$again" ]; then
    runtime=$XDG_RUNTIME_DIR
  else
    runtime=$(stacks_runtime_dir "$kind-runtime")
    home=$(stacks_runtime_dir "$kind-home")
    export XDG_RUNTIME_DIR=$runtime HOME=$home PULSE_SERVER=unix:$runtime/pulse/native
  fi
  STACK_SOUND_PIDS=()
  case $kind in
    pulseaudio)
      stacks_need pulseaudio
      pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=no \
        -L module-native-protocol-unix \
        -L "module-null-sink sink_name=heard rate=48000 channels=1" \
        >"$E2E_TMP/pulseaudio.log" 2>&1 &
      STACK_PIDS+=($!)
      STACK_SOUND_PIDS+=($!)
      ;;
    pipewire)
      stacks_need pipewire wireplumber pipewire-pulse dbus-daemon
      # PipeWire and WirePlumber live on the session bus; a test run
      # without one gives them a bus of their own.
      if [ -z "$again" ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        e2e_start_session_bus
      fi
      pipewire >"$E2E_TMP/pipewire.log" 2>&1 &
      STACK_PIDS+=($!)
      STACK_SOUND_PIDS+=($!)
      stacks_wait_for 10 "PipeWire did not start" test -S "$runtime/pipewire-0"
      [ -n "$again" ] || stacks_wireplumber_config
      wireplumber >"$E2E_TMP/wireplumber.log" 2>&1 &
      STACK_PIDS+=($!)
      STACK_SOUND_PIDS+=($!)
      pipewire-pulse >"$E2E_TMP/pipewire-pulse.log" 2>&1 &
      STACK_PIDS+=($!)
      STACK_SOUND_PIDS+=($!)
      ;;
    *) e2e_fail "no sound server named $kind" ;;
  esac
  stacks_wait_for 20 "the $kind server did not answer" pactl info
  # pipewire-pulse answers before WirePlumber has set the graph up (after a
  # restart, too): until then it refuses a sink and a default ("Failure:
  # Not supported").
  if [ "$kind" = pipewire ]; then
    stacks_wait_for 20 "pipewire-pulse loaded no null sink" \
      pactl load-module module-null-sink sink_name=heard rate=48000 channels=1
  fi
  stacks_wait_for 20 "no sink named heard" sh -c 'pactl list short sinks | grep -q heard'
  stacks_wait_for 20 "the sink heard did not become the default" stacks_make_default heard
}

# Makes SINK the default one, and tells whether the server says it is.
stacks_make_default() {
  pactl set-default-sink "$1" && [ "$(pactl get-default-sink)" = "$1" ]
}

# WirePlumber's settings in the test's home: its Bluetooth monitor off.
# The monitor needs logind (its seat monitoring), and without logind, as in a
# build chroot, WirePlumber quits: no session manager, so no default sink
# ("Failure: Not supported"). A test has no Bluetooth to play on anyway.
# WirePlumber 0.4 reads the Lua fragment (after the monitor's definition,
# before its enabling), 0.5 the profile fragment.
stacks_wireplumber_config() {
  local config=$HOME/.config/wireplumber
  mkdir -p "$config/bluetooth.lua.d" "$config/wireplumber.conf.d"
  echo 'bluez_monitor.enabled = false' >"$config/bluetooth.lua.d/80-no-bluetooth.lua"
  cat >"$config/wireplumber.conf.d/80-no-bluetooth.conf" <<'CONF'
wireplumber.profiles = {
  main = {
    monitor.bluez = disabled
    monitor.bluez.seat-monitoring = disabled
  }
}
CONF
}

# Kills the sound server (all its processes) at once, as a crash does, and
# the recording of it.
stacks_kill_sound() {
  local pid
  for pid in "${STACK_SOUND_PIDS[@]}" "$STACK_RECORDER_PID"; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Stops (SIGSTOP) or lets go on (SIGCONT) the sound server's processes.
stacks_signal_sound() {
  local pid
  for pid in "${STACK_SOUND_PIDS[@]}"; do kill "-$1" "$pid"; done
}

# Records what the sink "heard" plays into $E2E_TMP/heard.raw (48 kHz mono,
# 16 bits), with $E2E_TMP/heard.times: for each piece read, the wall clock
# when it came and the samples read until then.
stacks_start_recording() {
  rm -f "$E2E_TMP/heard.raw" "$E2E_TMP/heard.times"
  python3 "$(dirname "${BASH_SOURCE[0]}")/sound_record.py" "$E2E_TMP/heard" &
  STACK_PIDS+=($!)
  STACK_RECORDER_PID=$!
  stacks_wait_for 10 "parec did not start recording" test -s "$E2E_TMP/heard.times"
}

# The wall clock now, as the recording's time stamps give it.
stacks_now() { date +%s.%N; }

# A click of tile 88 at the time stamp kept in RELEASED, then the click heard
# after it: sets DELAY_MS, LENGTH_MS, HZ, and fails the test unless it is the
# speaker's 10 ms of 3000 Hz within LIMIT_MS of the release (or none at all,
# with or-none as a third argument). The pointer is where the click goes.
stacks_click_heard() {
  stacks_click
  sleep 0.6
  stacks_heard_since_release "$@"
}

# The click of stacks_click_heard WHAT LIMIT_MS, on screen pixel X Y (where
# the pointer is), played again when it lasts past 11 ms or a late buffer
# broke it, up to three times in all: a busy machine only lengthens a click
# (the program's Delay ends late) or breaks it (the server plays silence
# where the stream's buffer came late), never shortens it whole. Each try
# after the first clicks OTHER_X OTHER_Y first, the tile's other place, so
# that the board ends as after one click (but for the moves' count: the
# tries are left in STACKS_CLICK_TRIES).
stacks_click_heard_again() {
  local what=$1 limit_ms=$2 x=$3 y=$4 other_x=$5 other_y=$6 tries=1 lengths
  STACKS_AGAIN_WHEN_BROKEN=yes STACKS_LONGEST_CLICK_MS=1000 stacks_click_heard "$what" "$limit_ms"
  lengths=$LENGTH_MS
  while [ "$BROKEN" = 1 ] ||
    python3 -c 'import sys; sys.exit(float(sys.argv[1]) <= 11.0)' "$LENGTH_MS"; do
    [ "$tries" -lt 3 ] || e2e_fail "$what: lasts $lengths ms, not 10, in $tries tries"
    e2e_note "$what: a click past 11 ms or broken ($LENGTH_MS): played again"
    tries=$((tries + 1))
    e2e_move_to "$other_x" "$other_y"
    sleep 0.3
    stacks_click
    sleep 0.6
    e2e_move_to "$x" "$y"
    sleep 0.3
    STACKS_AGAIN_WHEN_BROKEN=yes STACKS_LONGEST_CLICK_MS=1000 \
      stacks_click_heard "$what (try $tries)" "$limit_ms"
    lengths="$lengths, $LENGTH_MS$([ "$BROKEN" = 0 ] || echo " broken")"
  done
  STACKS_CLICK_TRIES=$tries
}

# A click where the pointer is; RELEASED keeps the release's time stamp.
stacks_click() {
  xdotool mousedown 1
  sleep 0.1
  RELEASED=$(stacks_now)
  xdotool mouseup 1
}

# The click heard since the release (see stacks_click_heard): 10 ms long
# (at most STACKS_LONGEST_CLICK_MS, 11 by default), of 3000 Hz, and at most
# LIMIT_MS after the release; sets DELAY_MS, LENGTH_MS and HZ.
stacks_heard_since_release() {
  local what=$1 limit_ms=$2 heard
  heard=$(python3 "$(dirname "${BASH_SOURCE[0]}")/sound_record.py" --click "$E2E_TMP/heard" "$RELEASED")
  if [ "$heard" = none ]; then
    [ "${3:-}" = or-none ] && { e2e_note "$what: none heard"; return 0; }
    e2e_fail "$what: no click heard"
  fi
  read -r DELAY_MS LENGTH_MS HZ BROKEN <<<"$heard"
  e2e_note "$what: heard after $DELAY_MS ms, $LENGTH_MS ms long, $HZ Hz$([ "$BROKEN" = 0 ] || echo ", broken by a late buffer")"
  # PipeWire runs its graph here in quanta of 256 samples (the recorder's
  # 5 ms, rounded up), and a quantum that the recording's side took too late
  # on a busy machine is lost from the recording, not from what was played,
  # which a late buffer leaves silent instead: a click whose wave came whole
  # from its start, without a silence inside, but one quantum short (4.7 ms
  # seen) was cut so, and counts as broken.
  if [ "$BROKEN" = 0 ] &&
    python3 -c 'import sys; sys.exit(not 4.4 <= float(sys.argv[1]) <= 4.9)' "$LENGTH_MS"; then
    e2e_note "$what: one quantum of 256 samples short, lost by the recording"
    BROKEN=1
  fi
  # A click that a late buffer broke tells nothing of its length: a caller
  # that plays it again (STACKS_AGAIN_WHEN_BROKEN=yes) judges a whole one.
  local judge_length=1
  [ "$BROKEN" = 1 ] && [ "${STACKS_AGAIN_WHEN_BROKEN:-}" = yes ] && judge_length=0
  python3 - "$what" "$DELAY_MS" "$LENGTH_MS" "$HZ" "$limit_ms" "${STACKS_LONGEST_CLICK_MS:-11.0}" \
    "$judge_length" <<'PY' || e2e_fail "$what: not the click"
import sys
what, delay, length, hz, limit, longest, judge_length = sys.argv[1], *map(float, sys.argv[2:])
# The tone's length is the program's Delay as the machine kept it.
assert not judge_length or 9.5 <= length <= longest, "%s lasts %.1f ms, not 10" % (what, length)
assert 2800 <= hz <= 3200, "%s is %.0f Hz, not 3000" % (what, hz)
assert delay <= limit, "%s came %.0f ms after the release" % (what, delay)
PY
}

