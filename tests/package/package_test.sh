#!/usr/bin/env bash
# The Debian packages that scripts/package wrote beside PACKAGE.deb: lintian
# -EvIL +pedantic on the .changes (the source package and the binary ones)
# finds no error and no warning; the control fields name the section and the
# dependencies, SDL's with the lowest version that has every SDL function the
# executable opens (SDL's symbols file tells); the files lie in Debian's
# layout for games, the fonts linked to hershey-fonts-data's, and no lintian
# tag is overridden but the missing ITP; the metadata validates
# (metadata.sh); and, unpacked into a temporary root and made read-only, the
# game plays (play.sh).
#
# Usage: package_test.sh PACKAGE.deb GAME_DIR BUILD_DIR, the last two those
# of a build whose scripted host tells what the window should show.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
[ $# = 3 ] || e2e_fail "usage: $0 PACKAGE.deb GAME_DIR BUILD_DIR"
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
game_dir=$1 build_dir=$2
e2e_init "$@"
for tool in lintian dpkg-deb strings; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/setup-deps test installs it)"
done
hershey=/usr/share/hershey-fonts
[ -d "$hershey" ] || e2e_fail "$hershey is missing (package hershey-fonts-data)"
changes=${deb%.deb}.changes
[ -f "$changes" ] || e2e_fail "no $(basename "$changes") beside the package"

# lintian as a user without privileges, with every tag it knows shown, on a
# copy of everything the .changes names: errors and warnings fail.
e2e_unprivileged
chmod a+rx "$E2E_TMP"
lintian_home=$E2E_TMP/lintian-home
mkdir -m 777 "$lintian_home" "$E2E_TMP/pkg"
cp "$changes" "$E2E_TMP/pkg/"
for file in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes"); do
  cp "$(dirname "$deb")/$file" "$E2E_TMP/pkg/"
done
chmod -R a+rX "$E2E_TMP/pkg"
grep -q '\.dsc$' <(ls "$E2E_TMP/pkg") || e2e_fail "the .changes names no source package"
lintian_rc=0
(cd "$E2E_TMP/pkg" && HOME=$lintian_home TMPDIR=$lintian_home "${E2E_AS_USER[@]}" \
  lintian -EvIL +pedantic --fail-on error,warning "$(basename "$changes")") \
  >"$E2E_TMP/lintian" 2>&1 || lintian_rc=$?
cat "$E2E_TMP/lintian" >&2
[ "$lintian_rc" = 0 ] || e2e_fail "lintian failed with $lintian_rc"
if grep -q '^[EW]: ' "$E2E_TMP/lintian"; then e2e_fail "lintian reports errors or warnings"; fi

root=$E2E_TMP/root
trap 'chmod -R u+w "$root" 2>/dev/null || true; e2e_cleanup' EXIT
dpkg-deb -x "$deb" "$root"
usr=$root/usr
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || e2e_fail "section $(field Section), not games"
for dependency in hershey-fonts-data libc6; do
  grep -q "\\b$dependency\\b" <<<"$(field Depends)" || e2e_fail "no dependency on $dependency"
done

# SDL: every SDL_Name the executable looks up, with the version that brought
# it; the dependency's bound is the newest of them.
symbols=$(dpkg-query --control-path "libsdl2-2.0-0:$(field Architecture)" symbols 2>/dev/null) || true
[ -f "$symbols" ] || e2e_fail "no symbols file of libsdl2-2.0-0"
needed=0
count=0
for function in $(strings -a "$usr/lib/games/pulvaneta/pulvaneta" | grep -xE 'SDL_[A-Z][a-z][A-Za-z0-9]*' | sort -u); do
  version=$(sed -n "s/^ $function@Base \\([^ ]*\\).*/\\1/p" "$symbols")
  [ -n "$version" ] || e2e_fail "the game opens $function, which SDL's symbols file does not have"
  if dpkg --compare-versions "$version" gt "$needed"; then needed=$version; fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || e2e_fail "the executable names no SDL function"
sdl=$(field Depends | tr ',' '\n' | sed -n 's/^ *libsdl2-2.0-0 *//p')
[ -n "$sdl" ] || e2e_fail "no dependency on libsdl2-2.0-0"
[ "$sdl" = "(>= $needed)" ] ||
  e2e_fail "the dependency on libsdl2-2.0-0 is '$sdl'; the $count functions opened need (>= $needed)"

for file in games/pulvaneta lib/games/pulvaneta/pulvaneta \
  lib/games/pulvaneta/drawless-egl/libEGL.so.1 lib/games/pulvaneta/drawless-egl/libGL.so.1 \
  share/games/pulvaneta/zvuk.wav \
  share/games/pulvaneta/tuk.wav share/doc/pulvaneta/copyright \
  share/doc/pulvaneta/changelog.Debian.gz share/man/man6/pulvaneta.6.gz \
  share/applications/net.pulvaneta.pulvaneta.desktop \
  share/metainfo/net.pulvaneta.pulvaneta.metainfo.xml \
  share/icons/hicolor/scalable/apps/net.pulvaneta.pulvaneta.svg; do
  [ -f "$usr/$file" ] || e2e_fail "the package has no /usr/$file"
done
# The one override the archive takes from a first upload: no ITP yet to close.
overrides=$(grep -hv '^#' "$usr"/share/lintian/overrides/* 2>/dev/null || true)
[ -z "$overrides" ] || [ "$overrides" = "pulvaneta: initial-upload-closes-no-bugs [usr/share/doc/pulvaneta/changelog.Debian.gz:1]" ] ||
  e2e_fail "the package overrides lintian's tags: $overrides"
e2e_expect_icons "$usr/share" net.pulvaneta.pulvaneta
for font in triplex small sans script; do
  link=$(readlink "$usr/share/games/pulvaneta/$font.jhf") || e2e_fail "$font.jhf is no link"
  [ -f "$hershey/$(basename "$link")" ] || e2e_fail "$font.jhf links to $link, not a font of $hershey"
  [ "$(cd "$usr/share/games/pulvaneta" && readlink -m "$link")" = "$usr/share/hershey-fonts/$(basename "$link")" ] ||
    e2e_fail "$font.jhf does not link into /usr/share/hershey-fonts"
done
"$here/metadata.sh" "$usr" || e2e_fail "the metadata does not validate"

# The game, played from the unpacked root. The fonts' links point into the
# root's /usr/share/hershey-fonts: that is the system's.
ln -s "$hershey" "$usr/share/hershey-fonts"
chmod -R a-w "$root"
"$here/play.sh" "$usr" "$game_dir" "$build_dir" || e2e_fail "the unpacked package does not play"
echo "PASS"
