#!/usr/bin/env bash
# The play test (desktop_play.sh) in GNOME's compositor, mutter, nested on
# the test's private Xvfb (its window there shows the output, and takes the
# input xdotool gives), the game's window on Wayland itself with libdecor's
# frame, as SDL_VIDEODRIVER=wayland asks. The game's cursor must follow the
# pointer from its first motion.
#
# Nested on a fresh X server, mutter 43 tells its Wayland clients no pointer
# motion at all (only where the pointer entered) until that server has seen
# a button pressed: GTK's clients alike. The X screen is 16 pixels wider than
# mutter's window, and a click there, off its window, comes first.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
stacks_need mutter xwd
export SDL_AUDIODRIVER=dummy

stacks_start_xvfb 1296 1024
STACK_X_DISPLAY=$DISPLAY
STACK_SCREEN_SIZE=1280x1024
runtime=$(stacks_runtime_dir mutter-runtime)
XDG_RUNTIME_DIR=$runtime MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1024 \
  mutter --nested --no-x11 --wayland-display=wayland-test >"$E2E_TMP/mutter.log" 2>&1 &
STACK_PIDS+=($!)
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test
stacks_wait_for 20 "mutter did not start: $(tail -5 "$E2E_TMP/mutter.log")" \
  test -S "$runtime/wayland-test"
# Its window on the X server (a plain child of the root, which xdotool's
# search does not list).
mutter_window() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "mutter".*/\1/p' | head -1
}
mutter_window_shown() { [ -n "$(mutter_window)" ]; }
stacks_wait_for 20 "mutter's window did not show" mutter_window_shown
PLAY_KEYS_WINDOW=$(mutter_window)
xdotool mousemove 1288 8 click 1
# Not checked here: the cursor under a pointer that stands still while the
# window goes to full screen and back. mutter 43 sends the window no enter
# and no motion until the pointer moves, and a Wayland client cannot ask
# where the pointer is.
PLAY_POINTER_UNTOLD_AFTER_CHANGE="mutter tells a Wayland window nothing of a pointer that stands still"
play_on_desktop "Wayland in mutter" env -u DISPLAY SDL_VIDEODRIVER=wayland ./pulvaneta
echo "PASS"
