#!/usr/bin/env bash
# The Debian package: lintian finds no error and no warning; the desktop
# entry, the AppStream entry and the manual page pass their validators and
# share one id with the icons; the package, unpacked into a temporary root
# and made read-only, is played end to end by a user without privileges
# through its launcher (the window with its class and icon, a move, the
# About box, Escape with the exit lines), the fonts found through the links
# to the system's hershey-fonts-data.
#
# Usage: package_test.sh PACKAGE.deb GAME_DIR BUILD_DIR, the last two those
# of a build whose scripted host tells what the window should show.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
[ $# = 3 ] || e2e_fail "usage: $0 PACKAGE.deb GAME_DIR BUILD_DIR"
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
e2e_init "$@"
for tool in lintian appstreamcli appstream-util desktop-file-validate man setpriv xprop dpkg-deb; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/setup-deps test installs it)"
done
app_id=net.pulvaneta.pulvaneta
hershey=/usr/share/hershey-fonts
[ -d "$hershey" ] || e2e_fail "$hershey is missing (package hershey-fonts-data)"

# Everything the user without privileges reads lies in the test's folder.
chmod a+rx "$E2E_TMP"
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
lintian_home=$E2E_TMP/lintian-home
game_home=$E2E_TMP/home
mkdir -m 777 "$lintian_home" "$game_home"
cp "$deb" "$E2E_TMP/package.deb"
chmod a+r "$E2E_TMP/package.deb"

# lintian, with every tag it knows shown: errors and warnings fail.
lintian_rc=0
HOME=$lintian_home TMPDIR=$lintian_home "${as_user[@]}" lintian -EvIL +pedantic \
  --fail-on error,warning "$E2E_TMP/package.deb" >"$E2E_TMP/lintian" 2>&1 || lintian_rc=$?
cat "$E2E_TMP/lintian" >&2
[ "$lintian_rc" = 0 ] || e2e_fail "lintian failed with $lintian_rc"
if grep -q '^[EW]: ' "$E2E_TMP/lintian"; then e2e_fail "lintian reports errors or warnings"; fi

# The control fields: games, and dependencies from the binary and the fonts.
field() { dpkg-deb -f "$E2E_TMP/package.deb" "$1"; }
[ "$(field Section)" = games ] || e2e_fail "section $(field Section), not games"
for dependency in hershey-fonts-data libsdl2-2.0-0 libc6; do
  grep -q "\\b$dependency\\b" <<<"$(field Depends)" || e2e_fail "no dependency on $dependency"
done

root=$E2E_TMP/root
trap 'chmod -R u+w "$root" 2>/dev/null || true; e2e_cleanup' EXIT
dpkg-deb -x "$E2E_TMP/package.deb" "$root"
usr=$root/usr
for file in games/pulvaneta lib/games/pulvaneta/pulvaneta share/games/pulvaneta/zvuk.wav \
  share/games/pulvaneta/tuk.wav share/doc/pulvaneta/copyright \
  share/doc/pulvaneta/changelog.Debian.gz share/man/man6/pulvaneta.6.gz \
  share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app_id.svg; do
  [ -f "$usr/$file" ] || e2e_fail "the package has no /usr/$file"
done
e2e_expect_icons "$usr/share" "$app_id"
for font in triplex small sans script; do
  link=$(readlink "$usr/share/games/pulvaneta/$font.jhf") || e2e_fail "$font.jhf is no link"
  [ -f "$hershey/$(basename "$link")" ] || e2e_fail "$font.jhf links to $link, not a font of $hershey"
  [ "$(cd "$usr/share/games/pulvaneta" && readlink -m "$link")" = "$usr/share/hershey-fonts/$(basename "$link")" ] ||
    e2e_fail "$font.jhf does not link into /usr/share/hershey-fonts"
done

# The validators, and one id for the entry, the launchable and the icon.
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
desktop=$usr/share/applications/$app_id.desktop
appstreamcli validate --pedantic --no-net "$metainfo" >"$E2E_TMP/appstreamcli" 2>&1 ||
  { cat "$E2E_TMP/appstreamcli" >&2; e2e_fail "appstreamcli finds faults in the metainfo"; }
grep -q '^[EWIP]: ' "$E2E_TMP/appstreamcli" &&
  { cat "$E2E_TMP/appstreamcli" >&2; e2e_fail "appstreamcli has remarks on the metainfo"; }
appstream-util validate-relax --nonet "$metainfo" >&2 || e2e_fail "appstream-util finds faults in the metainfo"
desktop-file-validate "$desktop" >&2 || e2e_fail "the desktop entry does not validate"
grep -q "<id>$app_id</id>" "$metainfo" || e2e_fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  e2e_fail "the metainfo launches no $app_id.desktop"
grep -q "<binary>pulvaneta</binary>" "$metainfo" || e2e_fail "the metainfo provides no binary"
grep -qx "Icon=$app_id" "$desktop" || e2e_fail "the desktop entry's icon is not $app_id"
window_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$window_class" ] || e2e_fail "the desktop entry has no StartupWMClass"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man6/pulvaneta.6.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || e2e_fail "man warns: $man_warnings"

# The game, played from the unpacked root. The fonts' links point into the
# root's /usr/share/hershey-fonts: that is the system's.
ln -s "$hershey" "$usr/share/hershey-fonts"
chmod -R a-w "$root"
launcher=$usr/games/pulvaneta
version=$(cd / && HOME=$game_home "${as_user[@]}" "$launcher" --version </dev/null) ||
  e2e_fail "the launcher's --version failed"
[ "$version" = "pulvaneta 0.9" ] || e2e_fail "the launcher's --version printed '$version'"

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

HOME=$game_home SDL_AUDIODRIVER=dummy e2e_start_in / /dev/null "${as_user[@]}" "$launcher"
e2e_find_window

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
