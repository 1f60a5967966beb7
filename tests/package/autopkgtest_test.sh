#!/usr/bin/env bash
# autopkgtest on the built packages, with its unshare runner: the source
# package's tests (packaging/debian/tests) run against the game's .deb on a
# fresh testbed of this machine's Debian release, made from Debian's packages
# by mmdebstrap (once a day, into build/cleanroom/testbeds/; PULVANETA_TESTBED
# names another tarball), brought up to date in the testbed first. Nothing
# is installed into this machine, and no root is needed: the runner needs
# subordinate ids (/etc/subuid), which adduser gives every user and
# scripts/setup-deps cleanroom gives root.
# Usage: autopkgtest_test.sh PACKAGE.deb
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../cleanroom/lib.sh"
[ $# = 1 ] || fail "usage: $0 PACKAGE.deb"
deb=$(realpath "$1")
dsc=$(source_package_beside "$deb")
for tool in autopkgtest mmdebstrap newuidmap; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps test installs it)"
done
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
testbed=${PULVANETA_TESTBED:-}
if [ -z "$testbed" ]; then
  testbeds=$(dirname "$0")/../../build/cleanroom/testbeds
  mkdir -p "$testbeds"
  testbed=$(realpath "$testbeds")/$release-$(date -u +%Y%m%d).tar
  if [ ! -s "$testbed" ]; then
    rm -f "$testbeds/$release"-*.tar
    make_testbed "$release" "$testbed" || fail "mmdebstrap could not make a $release testbed"
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rc=0
autopkgtest --apt-upgrade --output-dir "$tmp/out" --summary-file "$tmp/summary" "$dsc" "$deb" -- \
  unshare --release "$release" --tarball "$testbed" >"$tmp/log" 2>&1 || rc=$?
cat "$tmp/summary" >&2 || true
if [ "$rc" != 0 ]; then
  tail -40 "$tmp/log" >&2
  fail "autopkgtest failed with $rc"
fi
for test in play metadata; do
  grep -Eq "^$test +PASS" "$tmp/summary" || fail "the test $test did not pass"
done
echo "PASS"
