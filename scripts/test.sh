#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything with warnings as errors, and runs every test:
# once in a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
}

echo "== normal build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== sanitizer build (address, undefined)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON

if [[ -x scripts/fuzz.sh ]]; then
  echo "== fuzz targets, briefly"
  scripts/fuzz.sh "${ZEL_FUZZ_SECONDS:-30}"
fi
echo "all tests passed"
