#!/bin/bash
# Runs end-to-end tests while the X display numbers 0 to LAST_HELD (default
# 31) are held, as a busy machine's other X servers hold them: the desktops
# start their Xwayland on one of 0 to 32 only, so with 31 the one number left
# is 32, and a test whose own X server took it failed. With 32 held, every
# desktop test fails, and its message should say why.
#
# Use: tests/e2e/crowded_displays.sh [LAST_HELD [CTEST_REGEX]], after a build
# of the default preset with the tests. The tests run in a mount and network
# namespace of their own, with a /tmp of their own: the numbers held here
# are nobody else's business, and other X servers are not seen.
#
# Not a ctest test: it runs ctest, and holding the numbers machine-wide
# would fail every other desktop test running meanwhile.
set -euo pipefail
last_held=${1:-31}
tests=${2:-'e2e\.(sway_play_test|sway_scale2_play_test|xwayland_play_test|mutter_play_test|kwin_play_test)$'}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${CROWDED_DISPLAYS_INSIDE:-}" != 1 ]; then
  as_root=()
  [ "$(id -u)" = 0 ] || as_root=(--map-root-user)
  exec unshare "${as_root[@]}" --mount --net --fork \
    env CROWDED_DISPLAYS_INSIDE=1 "$0" "$last_held" "$tests"
fi

mount --make-rprivate /
mount -t tmpfs -o mode=1777 tmpfs /tmp
ip link set lo up

coproc HOLDER { exec python3 "$here/display_holder.py" 0 "$last_held"; }
trap 'kill "$HOLDER_PID" 2>/dev/null || true; wait "$HOLDER_PID" 2>/dev/null || true' EXIT
read -r -t 10 answer <&"${HOLDER[0]}" || answer=
[ "$answer" = held ] || { echo "FAIL: the display numbers were not held" >&2; exit 1; }
echo "Display numbers 0 to $last_held held." >&2
cd "$here/../.."
# One at a time: each desktop needs a number of its own below 33.
ctest --preset default -R "$tests" --output-on-failure
