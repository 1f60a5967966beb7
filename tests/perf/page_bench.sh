#!/usr/bin/env bash
# The browser build's figures beside the desktop's: builds the page and runs
# tests/perf/page_bench.js on it in headless Chromium (about three minutes).
# Exits with 2 when a figure is past its limit.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The web preset's build: the page in build/web/page/.
web_out=build/web/page
# The browser test's set-up: Chromium, Node.js and playwright-core.
tests/web/setup.sh >&2
scripts/web --build-only >&2
NODE_PATH=$PWD/tests/web/node_modules node tests/perf/page_bench.js "$web_out"
