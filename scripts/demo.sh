#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds ZEL and converts a bundled example package into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

mkdir -p out
python3 examples/make_examples.py out/examples >/dev/null
input=$(ls out/examples/*.zip | head -n 1)
output="$top/out/$(basename "${input%.zip}")-qtheme.zip"
rm -f "$output"

echo "\$ ./ZEL $input $output -p -c"
cd build/dist
set +e
./ZEL "$top/$input" "$output" -p -c | tr -d '\r'
status=${PIPESTATUS[0]}
set -e
echo "exit code: $status"
[[ $status -eq 0 ]] || exit "$status"
echo
echo "\$ unzip -l $output"
unzip -l "$output"
