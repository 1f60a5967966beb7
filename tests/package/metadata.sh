#!/usr/bin/env bash
# What a desktop reads of the installed game under USR (a /usr): the desktop
# entry, the AppStream entry and the manual page pass their validators, and
# the entry, the launchable, the binary and the icons share one id.
# Usage: metadata.sh USR
set -euo pipefail
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ $# = 1 ] || fail "usage: $0 USR"
usr=$1
for tool in appstreamcli desktop-file-validate man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages appstream, desktop-file-utils, man-db)"
done
# appstream-util, the older validator, is gone from Debian after bookworm:
# where the release has it, the tests' Depends bring it and it checks too.
appstream_util=$(command -v appstream-util || true)
app_id=net.pulvaneta.pulvaneta
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
desktop=$usr/share/applications/$app_id.desktop
out=$(mktemp)
trap 'rm -f "$out"' EXIT

appstreamcli validate --pedantic --no-net "$metainfo" >"$out" 2>&1 ||
  { cat "$out" >&2; fail "appstreamcli finds faults in the metainfo"; }
# The developer is named as AppStream 1.0 names it (after bookworm,
# <developer_name> is deprecated); bookworm's AppStream 0.16 does not know
# that tag yet, and only that remark is its own.
remarks=$(grep '^[EWIP]: ' "$out" || true)
if appstreamcli --version | grep -q 'version: 0\.'; then
  remarks=$(grep -v '^I: [^ ]*: unknown-tag developer$' <<<"$remarks" || true)
fi
[ -z "$remarks" ] || { cat "$out" >&2; fail "appstreamcli has remarks on the metainfo"; }
if [ -n "$appstream_util" ]; then
  "$appstream_util" validate-relax --nonet "$metainfo" >&2 || fail "appstream-util finds faults in the metainfo"
fi
desktop-file-validate "$desktop" >&2 || fail "the desktop entry does not validate"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches no $app_id.desktop"
grep -q "<binary>pulvaneta</binary>" "$metainfo" || fail "the metainfo provides no binary"
[ -x "$usr/games/pulvaneta" ] || fail "the metainfo's binary pulvaneta is not in games/"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not $app_id"
[ -f "$usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no icon named $app_id"
man_page=$usr/share/man/man6/pulvaneta.6.gz
[ -f "$man_page" ] || fail "no compressed manual page"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man warns: $man_warnings"
echo "PASS"
