#!/usr/bin/env bash
# Installs what the browser test and the page's benchmark need when it is
# missing: Chromium, Node.js with npm, and the pinned playwright-core.
set -euo pipefail
cd "$(dirname "$0")/../.."
missing=()
command -v chromium >/dev/null || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "${missing[@]}"
fi
pinned=$(node -p "require('./tests/web/package.json').dependencies['playwright-core']")
installed=$(node -p "try { require('./tests/web/node_modules/playwright-core/package.json').version } catch (e) { '' }")
if [ "$installed" != "$pinned" ]; then
  # The one package, pinned to an exact version in package.json, has no
  # dependencies of its own: no lock file needed.
  (cd tests/web && npm install --no-audit --no-fund --no-package-lock --loglevel=error)
fi

