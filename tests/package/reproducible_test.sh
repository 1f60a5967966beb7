#!/usr/bin/env bash
# The package builds reproducibly: reprotest builds the source package beside
# PACKAGE.deb twice, the second time with the build folder, the clock, the
# time zone, the locale, the umask, the number of CPUs, the kernel's
# personality, the environment and the order of the folder entries varied,
# and both give the same .debs, byte for byte; and PACKAGE.deb itself, built
# earlier in another folder (the tests run in that build), is the same .deb
# too. diffoscope shows any difference.
# Usage: reproducible_test.sh PACKAGE.deb
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ $# = 1 ] || fail "usage: $0 PACKAGE.deb"
deb=$(realpath "$1")
dsc=$(source_package_beside "$deb")
for tool in reprotest diffoscope faketime; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps test installs it)"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Not varied: the user (it needs a second account set up for sudo) and the
# host and domain names (a UTS namespace); the order of folder entries only
# where FUSE works (disorderfs).
vary=(--vary=-user_group,-domain_host)
if ! { [ -c /dev/fuse ] && command -v disorderfs >/dev/null && command -v fusermount >/dev/null; }; then
  echo "no FUSE here: the order of folder entries is not varied" >&2
  vary=(--vary=-user_group,-domain_host,-fileordering)
fi
source "$(dirname "$0")/../../scripts/lib/jobs.sh"
jobs=$(build_jobs)
rc=0
(cd "$tmp" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" DEB_BUILD_PROFILES=nocheck \
  reprotest "${vary[@]}" --min-cpus="$jobs" --store-dir "$tmp/out" "$dsc" -- null) \
  >"$tmp/log" 2>&1 || rc=$?
if [ "$rc" != 0 ]; then
  tail -60 "$tmp/log" >&2
  fail "reprotest: the varied build differs (or did not build), code $rc"
fi
grep -q '^Reproduction successful' "$tmp/log" || { tail -20 "$tmp/log" >&2; fail "reprotest did not say it reproduced"; }

rebuilt=$tmp/out/control/source-root/$(basename "$deb")
[ -f "$rebuilt" ] || fail "reprotest kept no $(basename "$deb")"
if ! cmp -s "$deb" "$rebuilt"; then
  diffoscope "$deb" "$rebuilt" >&2 || true
  fail "$(basename "$deb") differs from the same package built again"
fi
echo "PASS: $(sha256sum "$deb" | cut -d' ' -f1) $(basename "$deb")"
