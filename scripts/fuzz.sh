#!/usr/bin/env bash
# Builds the fuzz targets (one per reader of outside files, tests/fuzz) with
# clang, libFuzzer and AddressSanitizer into build-fuzz/, and runs each for a
# bounded time from its seed corpus, as many side by side as there are cores.
# Any finding (a crash, a broken rule, a leak, an input that hangs) fails the
# run; the input is kept in build-fuzz/findings/ and its log printed. New
# inputs go to build-fuzz/scratch/, never into the tree's corpus.
# Only the readers' part of the tree is compiled here (the engine and the
# kit's bindings file), which keeps the build to a couple of minutes on two
# cores.
#   PEELRUN_FUZZ=0             skips it (scripts/test.sh calls this)
#   PEELRUN_FUZZ_SECONDS=60    the time each target runs
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${PEELRUN_FUZZ:-1}" = 0 ]; then
  echo "fuzz: skipped (PEELRUN_FUZZ=0)"
  exit 0
fi
seconds=${PEELRUN_FUZZ_SECONDS:-60}
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DPEELRUN_FUZZ=ON \
    -DPEELRUN_BENCH=OFF "$@"
fi
cmake --build build-fuzz -j "$jobs" --target fuzzers
out=$PWD/build-fuzz
rm -rf "$out/scratch" "$out/findings" "$out/logs"
mkdir -p "$out/scratch" "$out/findings" "$out/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

# One target: its scratch corpus first, so new inputs land there.
run_target() {
  local name=$1 bin=$2 corpus=$3 dict=$4 extra=()
  [ "$dict" = - ] || extra=(-dict="$dict")
  mkdir -p "$out/scratch/$name"
  if (cd "$out/scratch" && "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$out/findings/$name-" -print_final_stats=1 "${extra[@]}" \
        "$out/scratch/$name" "$corpus") >"$out/logs/$name.log" 2>&1; then
    echo "fuzz: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" |
      grep -o '[0-9]*$') inputs, no finding"
  else
    echo "fuzz: $name: FINDING (build-fuzz/findings/$name-*)"
    tail -n 60 "$out/logs/$name.log"
    return 1
  fi
}

failed=0
running=0
while read -r name bin corpus dict; do
  run_target "$name" "$bin" "$corpus" "$dict" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done <build-fuzz/fuzz_targets.txt
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" != 0 ]; then
  echo "fuzz: a target found an input the readers do not handle (see above)"
  exit 1
fi
