#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (same generator, its own tree, unoptimised: it compiles a
# quarter faster and the suite still runs in minutes) and runs it headless.
# Every test runs but the long bot sessions (the memory soak, the thirty stall
# seeds, the blind-rhythm sweep, the reacting player, the hundred levels of the fresh-level
# session and every level's scripts under six seeds): they play the same code as the level
# tests, many times longer, and the sanitizer's own allocator would hide what
# the soak measures. The run whose sound is recorded in real time runs only in
# the plain build: slowed down by the sanitizer it drops frames and its timing
# is no longer the recorded one. The long input script's memory bound
# (LongScript.ManyPresses...) is measured in the plain build only, for the same reason as
# the soak: the sanitizer's allocator keeps freed memory back.
# PEELRUN_SANITIZE=0 skips it (scripts/test.sh calls this).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${PEELRUN_SANITIZE:-1}" = 0 ]; then
  echo "sanitize: skipped (PEELRUN_SANITIZE=0)"
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 2)
# Every undefined-behaviour check but alignment and null: those two instrument
# every pointer use and double the compile time, and a null dereference
# still stops the run with AddressSanitizer's report.
sanitize="-fsanitize=address,undefined -fno-sanitize=alignment,null -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DPEELRUN_BENCH=OFF \
    -DCMAKE_C_FLAGS_SANITIZE="-O0 $sanitize" -DCMAKE_CXX_FLAGS_SANITIZE="-O0 $sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitize" ${PEELRUN_WERROR:+-DPEELRUN_WERROR=$PEELRUN_WERROR} "$@"
elif [ -n "${PEELRUN_WERROR:-}" ]; then
  cmake -B build-asan -DPEELRUN_WERROR="$PEELRUN_WERROR" >/dev/null
fi
cmake --build build-asan -j "$jobs"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^(Endurance\.|Seeds/NoStall\.|Grid/BlindRhythm\.|ReactingPlayer\.|Courses/EverySeed\.|FreshLevel\.|RunAudio\.|LongScript\.ManyPresses)'
