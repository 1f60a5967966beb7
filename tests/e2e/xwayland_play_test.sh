#!/usr/bin/env bash
# The play test (desktop_play.sh) in Weston, the game's window on Xwayland,
# as a Wayland desktop runs it by default.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
stacks_start_weston
PLAY_KEYS_WINDOW=$STACK_WESTON_WINDOW
PLAY_FRAME_WINDOW_DISPLAY=$STACK_XWAYLAND_DISPLAY
# Weston's window manager for Xwayland (from Weston 11, which sets the
# window's _NET_FRAME_EXTENTS) counts in them its frame's shadow, the
# theme's margin of 32 pixels on each side, and places the window by its
# visible frame: the shadow runs off the output's edge.
PLAY_FRAME_SHADOW=32
# Xwayland's root is Weston's output, which fills the display. On a busy
# machine Weston may tell Xwayland of the pointer over the window made full
# screen before Xwayland has moved that window there: the server then puts
# the still pointer as far from the display's as the frame's top-left
# corner was from the output's (288,240 seen), until the pointer moves.
# The game can only follow what its server says.
PLAY_POINTER_DISPLAY=$STACK_XWAYLAND_DISPLAY
# Not played on Weston 10: back from full screen, its window manager for
# Xwayland puts the window 32 pixels up and left of where it was (its
# frame's shadow), partly off the output, and takes no move from the client;
# the rest of the play goes on in full screen. Weston 11 and later put it
# back where it was.
weston_major=$(weston --version | sed -n 's/^weston \([0-9]*\).*/\1/p')
[ -n "$weston_major" ] || e2e_fail "weston --version gave no version: $(weston --version)"
if [ "$weston_major" -le 10 ]; then
  PLAY_NO_RETURN_FROM_FULL_SCREEN="Weston $weston_major's window manager puts the window back off the output"
fi
play_on_desktop "Xwayland in Weston" env DISPLAY="$STACK_XWAYLAND_DISPLAY" ./pulvaneta
echo "PASS"
