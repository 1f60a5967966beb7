#!/usr/bin/env bash
# The installed game played end to end by a user without privileges through
# its launcher USR/games/pulvaneta, USR a /usr of Debian's layout for games
# (an installed package's, or one unpacked and made read-only): the window
# with its class and icon, a move, the About box with its clip, Escape with
# the exit lines, nothing written into the home folder.
#
# Usage: play.sh USR GAME_DIR BUILD_DIR, the last two those of a build whose
# scripted host tells what the window should show.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
[ $# = 3 ] || e2e_fail "usage: $0 USR GAME_DIR BUILD_DIR"
usr=$(cd "$1" && pwd)
shift
e2e_init "$@"
command -v xprop >/dev/null || e2e_fail "xprop is missing (package x11-utils)"
app_id=net.pulvaneta.pulvaneta
launcher=$usr/games/pulvaneta
[ -x "$launcher" ] || e2e_fail "no launcher $launcher"

# Everything the user without privileges reads lies in the test's folder.
e2e_unprivileged
chmod a+rx "$E2E_TMP"
game_home=$E2E_TMP/home
mkdir -m 777 "$game_home"

version=$(cd / && HOME=$game_home "${E2E_AS_USER[@]}" "$launcher" --version </dev/null) ||
  e2e_fail "the launcher's --version failed"
[ "$version" = "pulvaneta $E2E_VERSION" ] || e2e_fail "the launcher's --version printed '$version'"

e2e_start_xvfb
off=(500 300)
moved=(move tile88 wait 300 click tile88 wait 300 move "${off[@]}")
opened=("${moved[@]}" wait 300 move about wait 300 click about)
closed=("${opened[@]}" wait 600 click ok wait 300 move "${off[@]}")
xdotool mousemove 5 1020
e2e_expect moved "${moved[@]}"
e2e_expect open "${opened[@]}"
e2e_expect closed "${closed[@]}"
e2e_expect quit "${closed[@]}" wait 300 escape

HOME=$game_home SDL_AUDIODRIVER=dummy e2e_start_in / /dev/null "${E2E_AS_USER[@]}" "$launcher"
e2e_find_window

window_class=$(sed -n 's/^StartupWMClass=//p' "$usr/share/applications/$app_id.desktop")
[ -n "$window_class" ] || e2e_fail "the desktop entry has no StartupWMClass"
wm_class=$(xprop -id "$WINDOW" WM_CLASS)
[ "$wm_class" = "WM_CLASS(STRING) = \"$window_class\", \"$window_class\"" ] ||
  e2e_fail "the window's class is not the desktop entry's $window_class: $wm_class"
# xprop draws the icon, after a line with its size.
icon=$(xprop -id "$WINDOW" _NET_WM_ICON | sed -n 's/.*Icon (\(.*\)):.*/\1/p')
[ "$icon" = "64 x 64" ] || e2e_fail "the window has no 64 px icon: '$icon'"

e2e_click_at $(e2e_point tile88)
e2e_move_to "${off[@]}"
e2e_expect_frame "$E2E_TMP/moved.shot.ppm" moved 2
e2e_click_at $(e2e_point about)
e2e_expect_frame "$E2E_TMP/open.shot.ppm" open 2
e2e_click_at $(e2e_point ok)
e2e_move_to "${off[@]}"
e2e_expect_frame "$E2E_TMP/closed.shot.ppm" closed 2
e2e_keys Escape
e2e_expect_quit_end Escape
e2e_ends_with "$E2E_TMP/stdout" "$E2E_EXIT_LINES" "standard output"
[ -z "$(ls -A "$game_home")" ] || e2e_fail "the game wrote into the home folder: $(ls -A "$game_home")"
echo "PASS"
