#!/usr/bin/env bash
# The play test (desktop_play.sh) on an X server under a reparenting window
# manager, openbox, which frames the window and puts it where it likes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/stacks.sh"
source "$(dirname "$0")/desktop_play.sh"
e2e_init "$@"
stacks_init
export SDL_AUDIODRIVER=dummy
e2e_start_xvfb
stacks_start_openbox
PLAY_FRAME_WINDOW_DISPLAY=$DISPLAY
play_on_desktop "openbox" ./pulvaneta
echo "PASS"
