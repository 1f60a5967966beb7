# The play test on a desktop: a move, a press dragged out of the window and
# released there, Alt+Enter to full screen and a move there, Alt+Enter back
# and a move, the About box opened and closed, and Escape. At every step
# what the display shows (read from the X server underneath, as the player
# sees it) is the frame the scripted host predicts, wherever the window
# manager or the compositor put the window; the game's screen lies wholly on
# the display, its window's frame too where the window manager tells it;
# Alt+Enter leaves the pointer where it was.
#
# Use: source lib.sh and stacks.sh, e2e_init, stacks_init, start the X server
# and the desktop, then play_on_desktop WHAT GAME_COMMAND... where WHAT names
# the desktop in messages. PLAY_FRAME_WINDOW_DISPLAY, when set, is the X
# display on which the game's window can be asked for its frame;
# PLAY_FRAME_SHADOW, the pixels of each side of that frame that are the
# window manager's shadow (default 0).
# PLAY_POINTER_DISPLAY, when set, is the game's X display whose root lies on
# the display pixel for pixel: the cursor under a still pointer is expected
# where that server has the pointer.
# PLAY_WINDOW_SCALE, when set, is the scale (display pixels per screen
# pixel) at which the window must come to show the screen.
# PLAY_POINTER_UNTOLD_AFTER_CHANGE, when set, says why the cursor under a
# pointer that stood still through Alt+Enter is not checked (a desktop that
# does not tell the window where that pointer is).
# A GAME_COMMAND that makes the game a Wayland client drawing its window
# itself (SDL_VIDEODRIVER=wayland without PULVANETA_WAYLAND_SHM=0) is held
# to loading no GPU driver (play_expect_no_gpu_driver).

# Where the display shows the game's screen, SHOT_SCALE SHOT_X SHOT_Y, from
# a screenshot that shows the expected frame NAME, at a scale and place for
# which the arithmetic test WANTED holds (of "scale", "x" and "y"; any,
# unless given): a window
# manager takes its time over a change to full screen and back. Fails after
# 10 s.
play_find_screen() {
  local name=$1 wanted=${2:-scale > 0} found= scale x y _
  for _ in $(seq 50); do
    stacks_screenshot "$E2E_TMP/desktop.ppm"
    found=$(python3 "$(dirname "${BASH_SOURCE[0]}")/screen_find.py" "$E2E_TMP/desktop.ppm" \
      "$E2E_TMP/$name.ppm")
    if [ "$found" != none ]; then
      read -r scale x y <<<"$found"
      (( wanted )) && break
    fi
    sleep 0.2
  done
  [ "$found" != none ] ||
    e2e_fail "$PLAY_WHAT: the display does not show the whole game screen ($name, where $wanted)"
  read -r SHOT_SCALE SHOT_X SHOT_Y <<<"$found"
}

# Screenshots until the display shows the expected frame NAME where the
# game's screen was found.
play_expect() {
  local name=$1 differences= _
  for _ in $(seq 30); do
    stacks_screenshot "$E2E_TMP/desktop.ppm"
    differences=$(e2e_frame_differences "$E2E_TMP/desktop.ppm" "$name" "$SHOT_SCALE" "$SHOT_X" "$SHOT_Y")
    [ "$differences" = 0 ] && return 0
    sleep 0.2
  done
  e2e_fail "$PLAY_WHAT: the display differs from the expected frame $name in $differences pixels"
}

# The pointer to display pixel X Y. A nested mutter takes the pointer's
# place only from its entering the output's window (STACK_POINTER_ENTERS):
# there the pointer leaves it for the X screen's strip beside the output
# first, and comes back in where it goes.
play_pointer_to() {
  if [ -n "${STACK_POINTER_ENTERS:-}" ]; then
    DISPLAY=$STACK_X_DISPLAY xdotool mousemove "$STACK_POINTER_ENTERS" 8
    sleep 0.1
  fi
  DISPLAY=$STACK_X_DISPLAY xdotool mousemove "$1" "$2"
  if [ -n "${STACK_POINTER_ENTERS:-}" ]; then
    # mutter 48 tells an X11 window that opened under a still pointer
    # nothing of the pointer's entering again, only of a motion within
    # the output: a pixel there and back (mutter 43 keeps the place it
    # took on entering).
    DISPLAY=$STACK_X_DISPLAY xdotool mousemove_relative 1 0
    DISPLAY=$STACK_X_DISPLAY xdotool mousemove_relative -- -1 0
  fi
}

# The pointer on screen pixel X Y of the game, as the display shows it.
play_move() {
  play_pointer_to $((SHOT_X + $1 * SHOT_SCALE + SHOT_SCALE / 2)) \
    $((SHOT_Y + $2 * SHOT_SCALE + SHOT_SCALE / 2))
  sleep 0.3
}

play_click() {
  play_move "$1" "$2"
  DISPLAY=$STACK_X_DISPLAY xdotool click 1
  sleep 0.3
}

play_keys() {
  if [ -n "${PLAY_KEYS_WINDOW:-}" ]; then
    DISPLAY=$STACK_X_DISPLAY xdotool windowfocus "$PLAY_KEYS_WINDOW" 2>/dev/null || true
  fi
  DISPLAY=$STACK_X_DISPLAY xdotool key --delay 50 "$@"
}

# Fails unless the window's frame, as its window manager sets it, lies on
# the screen of SCREEN_WIDTH x SCREEN_HEIGHT.
play_frame_on_screen() {
  [ -n "${PLAY_FRAME_WINDOW_DISPLAY:-}" ] || return 0
  local window extents left right top bottom
  window=$("${STACK_AS_USER[@]}" env DISPLAY="$PLAY_FRAME_WINDOW_DISPLAY" \
    xdotool search --name '^Pulvaneta$' | head -1)
  extents=$("${STACK_AS_USER[@]}" env DISPLAY="$PLAY_FRAME_WINDOW_DISPLAY" \
    xprop -id "$window" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *//p' | tr -d ,)
  [ -n "$extents" ] || return 0
  read -r left right top bottom <<<"$extents"
  # The frame in display pixels: an Xwayland whose screen is in the
  # output's points (KWin's, sway's at scale 2) has each of its pixels
  # drawn as several.
  local x_width per_x_pixel
  x_width=$("${STACK_AS_USER[@]}" env DISPLAY="$PLAY_FRAME_WINDOW_DISPLAY" xdpyinfo |
    sed -n 's/^ *dimensions: *\([0-9]*\)x.*/\1/p')
  per_x_pixel=$((SCREEN_WIDTH / x_width))
  left=$((left * per_x_pixel)) right=$((right * per_x_pixel))
  top=$((top * per_x_pixel)) bottom=$((bottom * per_x_pixel))
  local width=$((640 * SHOT_SCALE)) height=$((480 * SHOT_SCALE))
  e2e_note "$PLAY_WHAT: screen at scale $SHOT_SCALE at $SHOT_X,$SHOT_Y; frame $left $right $top $bottom"
  # What of each side is the window manager's shadow, which need not lie
  # on the screen.
  local shadow=$((${PLAY_FRAME_SHADOW:-0} * per_x_pixel))
  left=$((left > shadow ? left - shadow : 0)) right=$((right > shadow ? right - shadow : 0))
  top=$((top > shadow ? top - shadow : 0)) bottom=$((bottom > shadow ? bottom - shadow : 0))
  [ $((SHOT_X - left)) -ge 0 ] && [ $((SHOT_Y - top)) -ge 0 ] &&
    [ $((SHOT_X + width + right)) -le "$SCREEN_WIDTH" ] &&
    [ $((SHOT_Y + height + bottom)) -le "$SCREEN_HEIGHT" ] ||
    e2e_fail "$PLAY_WHAT: the window's frame runs off the screen"
}

# The expected frame NAME: the run STEPS, then a move to the screen point
# under the pointer where the display shows the screen now; and the display
# showing it with the pointer still. A change of the window's size or place
# moves the window under the pointer, and the game's cursor must follow.
play_expect_under_pointer() {
  local name=$1 x y
  shift
  if [ -n "${PLAY_POINTER_UNTOLD_AFTER_CHANGE:-}" ]; then
    e2e_note "$PLAY_WHAT: the cursor under a still pointer is not checked: $PLAY_POINTER_UNTOLD_AFTER_CHANGE"
    return 0
  fi
  eval "$(DISPLAY=$STACK_X_DISPLAY xdotool getmouselocation --shell | grep '^[XY]=')"
  if [ -n "${PLAY_POINTER_DISPLAY:-}" ]; then
    # The game follows the pointer as its own server places it, which may
    # be elsewhere than the display's (see PLAY_POINTER_DISPLAY).
    local display_x=$X display_y=$Y
    eval "$("${STACK_AS_USER[@]}" env DISPLAY="$PLAY_POINTER_DISPLAY" xdotool getmouselocation --shell |
      grep '^[XY]=')"
    [ "$X,$Y" = "$display_x,$display_y" ] ||
      e2e_note "$PLAY_WHAT: the game's server puts the still pointer at $X,$Y, the display at $display_x,$display_y"
  fi
  x=$(( (X - SHOT_X) / SHOT_SCALE )) y=$(( (Y - SHOT_Y) / SHOT_SCALE ))
  # Off the screen the pointer may be off the window too, where the game
  # hears of it only if the window manager's way makes it leave the window.
  if (( X < SHOT_X || Y < SHOT_Y || x > 639 || y > 479 )); then
    e2e_note "$PLAY_WHAT: the pointer still, off the game's screen ($X,$Y)"
    return 0
  fi
  e2e_note "$PLAY_WHAT: the pointer still, over screen point $x,$y"
  e2e_expect "$name" "$@" wait 300 move "$x" "$y"
  play_expect "$name"
}

# Fails when the game's process has a GPU driver loaded, Mesa's or another's,
# or LLVM: the game draws its Wayland window itself, and SDL before 2.30.8
# loads them for every Wayland window unless the game's own EGL answers it.
play_expect_no_gpu_driver() {
  local loaded
  loaded=$(awk '$6 ~ /\/dri\/|_dri\.so|libLLVM|libgallium|libEGL_|libGLX_|libvulkan/ { print $6 }' \
    "/proc/$GAME_PID/maps" | sort -u | tr '\n' ' ')
  [ -z "$loaded" ] || e2e_fail "$PLAY_WHAT: a GPU driver is loaded for a window the game draws itself: $loaded"
}

# Whether GAME_COMMAND makes the game a Wayland client that draws its window
# into its own buffers.
play_draws_own_wayland_window() {
  local word wayland=
  for word in "$@"; do
    case $word in
      SDL_VIDEODRIVER=wayland) wayland=yes ;;
      PULVANETA_WAYLAND_SHM=0) return 1 ;;
    esac
  done
  [ -n "$wayland" ]
}

play_pointer_at() {
  DISPLAY=$STACK_X_DISPLAY xdotool getmouselocation | sed 's/ screen.*//'
}

play_on_desktop() {
  PLAY_WHAT=$1
  shift
  # The display's size in its pixels, as the stack started it.
  local size=${STACK_SCREEN_SIZE:-1280x1024}
  SCREEN_WIDTH=${size%x*} SCREEN_HEIGHT=${size#*x}
  local off=(500 300)
  # The pointer over the window first: where it was before is the
  # desktop's (Xwayland's idea of it is stale while it is over no X window).
  local begin=(move "${off[@]}")
  local moved=("${begin[@]}" wait 300 click tile88)
  local dragged=("${moved[@]}" wait 300 press tile88 wait 300 move 350 479 wait 300
    release 350 479 wait 300 click 310 430)
  local full=("${dragged[@]}" wait 300 click tile88)
  local back=("${full[@]}" wait 300 click 310 430)
  local open=("${back[@]}" wait 300 move "${off[@]}" wait 300 move about wait 300 click about)
  local closed=("${open[@]}" wait 600 click ok wait 300 move "${off[@]}")
  e2e_expect start "${begin[@]}"
  e2e_expect moved "${moved[@]}"
  e2e_expect dragged "${dragged[@]}"
  e2e_expect full "${full[@]}"
  e2e_expect back "${back[@]}"
  e2e_expect open "${open[@]}"
  e2e_expect closed "${closed[@]}"
  e2e_expect quit "${closed[@]}" wait 300 escape

  play_pointer_to $((SCREEN_WIDTH - 5)) $((SCREEN_HEIGHT - 5))
  e2e_start_in "$GAME_DIR" /dev/null "$@"
  # Under a window manager that tells the frame, the window may take its
  # size for that frame after it has shown.
  if [ -n "${PLAY_WINDOW_SCALE:-}" ]; then
    play_find_screen start "scale == $PLAY_WINDOW_SCALE"
    [ "$SHOT_SCALE" = "$PLAY_WINDOW_SCALE" ] ||
      e2e_fail "$PLAY_WHAT: the window shows the screen at scale $SHOT_SCALE, not $PLAY_WINDOW_SCALE"
  else
    play_find_screen start
  fi
  play_frame_on_screen
  local own_drawing=
  if play_draws_own_wayland_window "$@"; then
    own_drawing=yes
    play_expect_no_gpu_driver
  fi
  play_move "${off[@]}"
  play_expect start

  play_click $(e2e_point tile88)
  play_expect moved

  # Out of the window below it while the button is held, and released there.
  play_move $(e2e_point tile88)
  DISPLAY=$STACK_X_DISPLAY xdotool mousedown 1
  sleep 0.3
  play_pointer_to $((SHOT_X + 350 * SHOT_SCALE)) \
    $((SHOT_Y + 480 * SHOT_SCALE + 20))
  sleep 0.3
  DISPLAY=$STACK_X_DISPLAY xdotool mouseup 1
  sleep 0.3
  play_click 310 430
  play_expect dragged

  local pointer window_scale=$SHOT_SCALE window_x=$SHOT_X window_y=$SHOT_Y
  # Full screen: the largest whole scale the screen takes, in its middle.
  local full_scale=$(( SCREEN_WIDTH / 640 < SCREEN_HEIGHT / 480 ? SCREEN_WIDTH / 640 : SCREEN_HEIGHT / 480 ))
  local full_x=$(( (SCREEN_WIDTH - 640 * full_scale) / 2 )) full_y=$(( (SCREEN_HEIGHT - 480 * full_scale) / 2 ))
  pointer=$(play_pointer_at)
  play_keys alt+Return
  play_find_screen dragged "scale == $full_scale && x == $full_x && y == $full_y"
  sleep 0.5
  [ "$(play_pointer_at)" = "$pointer" ] ||
    e2e_fail "$PLAY_WHAT: Alt+Enter moved the pointer from $pointer to $(play_pointer_at)"
  e2e_note "$PLAY_WHAT: full screen at scale $SHOT_SCALE at $SHOT_X,$SHOT_Y"
  [ "$SHOT_SCALE $SHOT_X $SHOT_Y" = "$full_scale $full_x $full_y" ] ||
    e2e_fail "$PLAY_WHAT: Alt+Enter did not fill the screen: scale $SHOT_SCALE at $SHOT_X,$SHOT_Y"
  play_expect_under_pointer full-still "${dragged[@]}"
  play_move 310 430
  play_expect dragged
  play_click $(e2e_point tile88)
  play_expect full

  if [ -n "${PLAY_NO_RETURN_FROM_FULL_SCREEN:-}" ]; then
    # The rest is played in full screen.
    e2e_note "$PLAY_WHAT: the way back from full screen is not played: $PLAY_NO_RETURN_FROM_FULL_SCREEN"
  else
    play_keys alt+Return
    play_find_screen full "scale == $window_scale && x == $window_x && y == $window_y"
    sleep 0.5
    [ "$SHOT_SCALE $SHOT_X $SHOT_Y" = "$window_scale $window_x $window_y" ] ||
      e2e_fail "$PLAY_WHAT: back from full screen at scale $SHOT_SCALE at $SHOT_X,$SHOT_Y"
    play_expect_under_pointer back-still "${full[@]}"
    # The pointer stayed on the display; in the window it is over another point.
    play_move $(e2e_point tile88)
    play_expect full
  fi
  play_click 310 430
  play_expect back

  play_move "${off[@]}"
  play_click $(e2e_point about)
  play_expect open
  play_click $(e2e_point ok)
  play_move "${off[@]}"
  play_expect closed
  # Nor after full screen and back, the window made anew in size twice.
  [ -z "$own_drawing" ] || play_expect_no_gpu_driver

  play_keys Escape
  e2e_expect_quit_end "Escape"
}
