#!/usr/bin/env bash
# Installs what the browser test and the page's benchmark need when it is
# missing: Chromium, Firefox ESR, WebKitGTK's driver, Xvfb, PulseAudio and
# PipeWire (with WirePlumber, pipewire-pulse and a session bus) for the
# engine test, Node.js with npm, and the npm packages playwright-core,
# puppeteer-core and lighthouse as package-lock.json pins them: versions that
# Debian 12's own Node.js 18 and npm 9 install and run (no range in the lock
# that npm 9 cannot read, such as "latest").
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup-deps page
# The lock as it was installed, kept beside the packages: a changed lock, or
# none installed yet, installs them afresh.
installed_lock=tests/web/node_modules/.installed-lock.json
if ! cmp -s tests/web/package-lock.json "$installed_lock"; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  cp tests/web/package-lock.json "$installed_lock"
fi
