#!/usr/bin/env bash
# The browser build's figures beside the desktop's: builds the page and runs
# tests/perf/page_bench.js on it in headless Chromium (about three minutes).
# NATIVE_BUILD and WEB_OUT choose other folders than build/ and build/web/.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${NATIVE_BUILD:-build}
web_out=${WEB_OUT:-build/web}
# The browser test's set-up: Chromium, Node.js and playwright-core.
tests/web/setup.sh >&2
NATIVE_BUILD=$native WEB_OUT=$web_out scripts/web --build-only >&2
NODE_PATH=$PWD/tests/web/node_modules node tests/perf/page_bench.js "$web_out"
