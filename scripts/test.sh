#!/usr/bin/env bash
# Builds everything and runs every test.
#   scripts/test.sh               normal build in build/
#   scripts/test.sh --sanitize    AddressSanitizer + UBSan build in build-asan/
#   scripts/test.sh --tsan        ThreadSanitizer build in build-tsan/: only the
#                                 app and search suites with the engine's data
#                                 files, and only the tests named *ThreadTest
# SR_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build
extra=()
targets=()
select=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  extra=(-DSR_SANITIZE=ON)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
elif [ "${1:-}" = "--tsan" ]; then
  build=build-tsan
  extra=(-DSR_TSAN=ON -DSR_BUILD_DATA=ON)
  targets=(--target app_tests search_tests sdb_data opening_books)
  select=(-R ThreadTest --no-tests=error)
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
fi
jobs=${SR_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja "${extra[@]}"
cmake --build "$build" -j "$jobs" "${targets[@]}"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 "${select[@]}"
