#!/usr/bin/env bash
# Configures (once) and builds into build/. Leaves the game at build/peelrun.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
# PEELRUN_WERROR=ON (CI sets it) makes every warning in our code an error.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release ${PEELRUN_WERROR:+-DPEELRUN_WERROR=$PEELRUN_WERROR} "$@"
elif [ -n "${PEELRUN_WERROR:-}" ]; then
  cmake -B build -DPEELRUN_WERROR="$PEELRUN_WERROR" >/dev/null
fi
cmake --build build -j "$jobs"
