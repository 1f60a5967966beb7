#!/usr/bin/env bash
# scripts/release in a clone of this repository with the version's tag:
# pulvaneta-<version>.tar.gz holds the tag's tree under pulvaneta-<version>/,
# its .sha256 checks, a second run a day later gives the same bytes, and a commit that is
# not the version's tag is refused. The watch file of the packaging, pointed
# at the releases served on the loopback, finds the release as newer than the
# version before it and as the newest when it is packaged already.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
for tool in git uscan python3 sha256sum faketime dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps test installs it)"
done
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
tmp=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT

clone=$tmp/clone
git clone -q "$repo" "$clone"
version=$(sed -n 's/^project(pulvaneta VERSION \([0-9.]*\) .*/\1/p' "$clone/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
# The version's news, and the packaging of the same upstream version.
grep -q "^Pulvaneta $version, [0-9-]*\$" "$clone/NEWS" || fail "NEWS has no entry 'Pulvaneta $version, DATE'"
packaged=$(dpkg-parsechangelog -l "$clone/packaging/debian/changelog" -S Version)
[ "${packaged%-*}" = "$version" ] ||
  fail "packaging/debian/changelog packages $packaged, not upstream version $version"
git -C "$clone" -c user.name=test -c user.email=test@localhost tag -m "Pulvaneta $version" "v$version"

# Not a tag, or a tag of another version: refused.
! "$clone/scripts/release" --out "$tmp/none" HEAD 2>/dev/null || fail "released an untagged commit"
git -C "$clone" -c user.name=test -c user.email=test@localhost tag -m wrong v0.0.1
! "$clone/scripts/release" --out "$tmp/none" v0.0.1 2>/dev/null || fail "released v0.0.1 as $version"

releases=$tmp/site/releases
tarball=$("$clone/scripts/release" --out "$releases")
name=pulvaneta-$version.tar.gz
[ "$tarball" = "$releases/$name" ] || fail "scripts/release printed '$tarball', not its $name"
(cd "$releases" && sha256sum --quiet -c "$name.sha256") || fail "the SHA-256 does not check"
mkdir "$tmp/unpacked" "$tmp/tag"
tar -xzf "$tarball" -C "$tmp/unpacked"
[ "$(ls "$tmp/unpacked")" = "pulvaneta-$version" ] || fail "the tarball holds $(ls "$tmp/unpacked")"
git -C "$clone" archive "v$version" | tar -x -C "$tmp/tag"
diff -r "$tmp/tag" "$tmp/unpacked/pulvaneta-$version" >&2 || fail "the tarball is not the tag's tree"
cp "$tarball" "$tmp/first.tar.gz"
# Again a day later, in another time zone and with another umask.
(umask 077 && TZ=Asia/Tokyo faketime -f +1d "$clone/scripts/release" --out "$releases" "v$version" >/dev/null)
cmp -s "$tarball" "$tmp/first.tar.gz" || fail "a second release of the tag gave other bytes"

# The releases on the loopback, as the homepage serves them.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$tmp/site" >"$tmp/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$tmp/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$tmp/server.log" >&2; fail "the web server did not start"; }
watch=$clone/packaging/debian/watch
grep -q 'https://pulvaneta.net/releases/' "$watch" || fail "the watch file does not look in the homepage's releases/"
sed "s|https://pulvaneta.net/|http://127.0.0.1:$port/|" "$watch" >"$tmp/watch"
scan() {
  (cd "$tmp" && uscan --report --verbose --watchfile "$tmp/watch" --package pulvaneta \
    --upstream-version "$1" 2>&1) || true
}
older=$(scan 0.1)
grep -q "Newest version of pulvaneta on remote site is $version, local version is 0.1" <<<"$older" ||
  { echo "$older" >&2; fail "the watch file does not find $version as newer than 0.1"; }
grep -q "$name" <<<"$older" || { echo "$older" >&2; fail "the watch file does not find $name"; }
current=$(scan "$version")
grep -q "Newest version of pulvaneta on remote site is $version, local version is $version" <<<"$current" ||
  { echo "$current" >&2; fail "the watch file does not find $version as the newest"; }
echo "PASS"
