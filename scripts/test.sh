#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything with warnings as errors, and runs every test:
# once in a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer; the
# layers that choose a deflate engine also in a Release build that has zlib alone.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --browser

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

# A Release build (-O3, where g++ warns of more) of everything, which also has zlib alone: the
# unpacking and packing layers are tested without ISA-L and libdeflate.
echo "== Release build with zlib alone"
cmake -S . -B build-zlib -DCMAKE_BUILD_TYPE=Release -DZEL_FAST_DEFLATE=OFF >/dev/null
cmake --build build-zlib -j"$jobs"
build-zlib/ZELKernel/ZELKernel_input_tests --gtest_brief=1
build-zlib/ZELKernel/ZELKernel_package_tests --gtest_brief=1

if [[ -x scripts/fuzz.sh ]]; then
  echo "== fuzz targets, briefly"
  scripts/fuzz.sh "${ZEL_FUZZ_SECONDS:-30}"
fi
echo "all tests passed"
