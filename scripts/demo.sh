#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds ZEL and zel, then checks and converts the bundled example
# packages into out/ with zel, converts one example from its theme folder, shows one conversion as
# a calling application of ZEL sees it, and ends by drawing the preview of the first converted
# example.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

mkdir -p out
python3 examples/make_examples.py out/examples >/dev/null
zel=$top/build/bin/zel

show() {
  echo "\$ $*"
  set +e
  "$@"
  local status=$?
  set -e
  echo "(exit code $status)"
  echo
  return "$status"
}

show "$zel" models
show "$zel" models Kestrel_K200
for input in out/examples/*.zip; do
  name=$(basename "${input%.zip}")
  rm -f "out/$name-qtheme.zip"
  show "$zel" check "$input"
  show "$zel" convert "$input" "out/$name-qtheme.zip"
done
first=$(ls out/*-qtheme.zip | head -n 1)
show unzip -l "$first"

# A theme as its designer keeps it: an unpacked folder, read in place and never changed.
mkdir -p out/from-folder
show "$zel" check examples/amber_dusk
show "$zel" convert examples/amber_dusk out/from-folder/amber_dusk-qtheme.zip
show "$zel" preview -q examples/amber_dusk -o out/from-folder/amber_dusk-qtheme.png

# What a calling application sees: ZEL's own console lines, run in its tree.
input=$(ls out/examples/*.zip | head -n 1)
output="$top/out/$(basename "${input%.zip}")-raw.zip"
echo "\$ cd build/dist && ./ZEL $top/$input $output -p -c"
cd build/dist
set +e
./ZEL "$top/$input" "$output" -p -c | tr -d '\r'
status=${PIPESTATUS[0]}
set -e
echo "(exit code $status)"
[[ $status -eq 0 ]] || exit "$status"
echo
echo "The manual is in docs/ (start with docs/README.md); man -l build/docs/cli/zel.1.gz"
echo

# The converted theme as it looks on its handset, and its report page.
cd "$top"
picture=${first%.zip}.png
report=${first%.zip}.html
show "$zel" preview "$first" -o "$picture" --html "$report"
echo "The preview of $first is $top/$picture (the report page: $top/$report)."
echo "A live page of a theme folder that redraws on every save: $zel serve examples/amber_dusk"
