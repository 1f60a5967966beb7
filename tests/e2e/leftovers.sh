#!/usr/bin/env bash
# Run after the end-to-end tests of a build: no process that one of them
# started (which carries the build's marker in its environment) and nothing
# mounted under their temporary folders remains. Names what it finds, stops
# and unmounts it, and fails.
# Use: leftovers.sh GAME_DIR BUILD_DIR, as ctest passes them.
source "$(dirname "$0")/lib.sh"
[ $# -ge 2 ] || e2e_fail "usage: $0 GAME_DIR BUILD_DIR"
BUILD_DIR=$(cd "$2" && pwd)
prefix=${TMPDIR:-/tmp}/$(e2e_run_prefix).

found=
for pid in $(e2e_marked_processes PULVANETA_E2E_RUN "$BUILD_DIR"); do
  line=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
  test_dir=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^PULVANETA_E2E_TEST=//p')
  echo "left running: process $pid: $line(of the test in $test_dir)" >&2
  found=yes
done
for point in $(e2e_mounts_under "$prefix"); do
  echo "left mounted: $point" >&2
  found=yes
done
[ -z "$found" ] || {
  e2e_stop_marked PULVANETA_E2E_RUN "$BUILD_DIR"
  for dir in "$prefix"*; do [ -d "$dir" ] && e2e_unmount_under "$dir"; done
  e2e_fail "the end-to-end tests left processes or mounts behind"
}
echo "PASS"
