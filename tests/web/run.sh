#!/usr/bin/env bash
# The browser build played in headless Chromium: builds the page, records the
# same games on the desktop build's scripted host, serves the page on a free
# port of 127.0.0.1 (tests/web/serve.js) and runs the page test, which prints
# "N passed, N failed"; then the page in Firefox ESR and WebKitGTK, heard
# through a sound server of the test's own (tests/web/engines_test.js), and
# Lighthouse on the page.
# NATIVE_BUILD chooses another desktop build than build/default/ for the records.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
native=${NATIVE_BUILD:-build/default}
web_out=build/web/page
# The page's files before they are named by their content: the tests build
# pages of their own from them.
web_stage=build/web/hosts/web/stage

tests/web/setup.sh
scripts/web --build-only
cmake --build "$native" --target pulvaneta_frames >/dev/null

records=$(mktemp -d)
trap 'rm -rf "$records"' EXIT
(cd "$native/game" && "$root/$native/tests/pulvaneta_frames" --games "$records")

status=0
node tests/web/page_test.js "$records" "$web_out" "$web_stage" || status=1
node tests/web/engines_test.js "$records" "$web_out" || status=1
# Lighthouse on the same page; its failures count as one failed test.
if ! node tests/web/lighthouse.js "$web_out"; then
  echo "Lighthouse: 0 passed, 1 failed"
  status=1
fi
exit $status
