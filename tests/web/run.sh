#!/usr/bin/env bash
# The browser build played in headless Chromium: builds the page, records the
# same games on the desktop build's scripted host, serves the page on a free
# port of 127.0.0.1 and runs the page test, which prints "N passed, N failed".
# NATIVE_BUILD chooses another desktop build than build/default/ for the records.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
native=${NATIVE_BUILD:-build/default}
web_out=build/web/page

tests/web/setup.sh
scripts/web --build-only
cmake --build "$native" --target pulvaneta_frames >/dev/null

records=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$records"
}
trap cleanup EXIT
(cd "$native/game" && "$root/$native/tests/pulvaneta_frames" --games "$records")

# Port 0: the server takes a free port and says which.
python3 -u -m http.server --bind 127.0.0.1 --directory "$web_out" 0 >"$records/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$records/server.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the file server did not start:" >&2
  cat "$records/server.log" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

node tests/web/page_test.js "http://127.0.0.1:$port/" "$records" "$web_out"
