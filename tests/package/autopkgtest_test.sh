#!/usr/bin/env bash
# autopkgtest on the built packages, with the null runner: the source
# package's tests (packaging/debian/tests) run against the game's .deb,
# installed into this machine for them and purged again afterwards. Needs
# root.
# Usage: autopkgtest_test.sh PACKAGE.deb
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ $# = 1 ] || fail "usage: $0 PACKAGE.deb"
deb=$(realpath "$1")
dsc=$(source_package_beside "$deb")
command -v autopkgtest >/dev/null || fail "autopkgtest is missing (scripts/setup-deps test installs it)"
[ "$(id -u)" = 0 ] || fail "the null runner installs the package: run as root"
! dpkg-query -W -f='${Status}' pulvaneta 2>/dev/null | grep -q 'install ok installed' ||
  fail "pulvaneta is installed on this machine already: the test would remove it"

tmp=$(mktemp -d)
purge() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq purge pulvaneta \
    >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap purge EXIT
rc=0
autopkgtest --output-dir "$tmp/out" --summary-file "$tmp/summary" "$dsc" "$deb" -- null \
  >"$tmp/log" 2>&1 || rc=$?
cat "$tmp/summary" >&2 || true
if [ "$rc" != 0 ]; then
  tail -40 "$tmp/log" >&2
  fail "autopkgtest failed with $rc"
fi
for test in play metadata; do
  grep -Eq "^$test +PASS" "$tmp/summary" || fail "the test $test did not pass"
done
echo "PASS"
