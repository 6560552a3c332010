#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# No include crosses a layer upward (cmake/layers.txt): seconds, before the build.
python3 scripts/check-layers.py
# Every C++ source is laid out as .clang-format says.
bash scripts/check-format.sh
bash scripts/build.sh
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs"
# The same suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/sanitize.sh
# The file readers under libFuzzer, a minute each (PEELRUN_FUZZ=0 leaves it out).
bash scripts/fuzz.sh
# The game in the browser (PEELRUN_WEB=0 leaves it out).
if [ "${PEELRUN_WEB:-1}" != 0 ]; then
  bash scripts/test-web.sh
fi
