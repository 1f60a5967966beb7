#!/usr/bin/env bash
# Installs what the browser test and the page's benchmark need when it is
# missing: Chromium, Node.js with npm, and the pinned playwright-core.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup-deps page
pinned=$(node -p "require('./tests/web/package.json').dependencies['playwright-core']")
installed=$(node -p "try { require('./tests/web/node_modules/playwright-core/package.json').version } catch (e) { '' }")
if [ "$installed" != "$pinned" ]; then
  # The one package, pinned to an exact version in package.json, has no
  # dependencies of its own: no lock file needed.
  (cd tests/web && npm install --no-audit --no-fund --no-package-lock --loglevel=error)
fi

