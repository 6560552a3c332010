#!/usr/bin/env bash
# The browser build and its test: builds build-web/ (scripts/web.sh) and plays
# it in headless Chromium (tests/web). Screenshots land in build-web/test/.
set -euo pipefail
cd "$(dirname "$0")/.."
# web.sh installs what is missing, playwright-core among it.
bash scripts/web.sh --build-only
node --test tests/web/serve_test.mjs tests/web/browser_test.mjs
