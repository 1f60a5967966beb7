#!/usr/bin/env bash
# The committed screenshots (the README shows the start screen) show what
# the build's do, pixel for pixel: a change to the game's screens brings the
# pictures along. Usage: screenshots_test.sh BUILT_FOLDER COMMITTED_FOLDER NAME...
set -euo pipefail
built=$1 committed=$2
shift 2
pixels=$(dirname "$0")/e2e/pixels.py
for name in "$@"; do
  [ -f "$committed/$name.png" ] || { echo "FAIL: no committed $name.png" >&2; exit 1; }
  differences=$(python3 "$pixels" differences "$built/$name.png" "$committed/$name.png" 2>&1) || true
  if [ "$differences" != 0 ]; then
    echo "FAIL: $name.png differs from the build's in $differences pixels;" \
      "copy the build's screenshots/$name.png to docs/screenshots/" >&2
    exit 1
  fi
done
echo "PASS"
