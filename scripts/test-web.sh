#!/usr/bin/env bash
# The browser build and its test: builds build-web/ (scripts/web.sh) and plays
# it in headless Chromium (tests/web). Screenshots land in build-web/test/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build-only
# playwright-core drives Debian's Chromium; it never downloads a browser.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
want=$(node -p "require('./tests/web/package.json').devDependencies['playwright-core']")
have=$(node -p "require('./tests/web/node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [ "$want" != "$have" ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
node --test tests/web/serve_test.mjs tests/web/browser_test.mjs
