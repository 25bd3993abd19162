#!/usr/bin/env bash
# Rebuilds the pictures of the manual: each bundled example converted, then drawn on the screens
# of its handset model by "zel preview", into docs/preview-<example>.png (the small screens of
# the Kestrel K200 at twice their size), and the page of "zel serve" in docs/serve-page.png.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

work=$(mktemp -d /tmp/zel-pictures.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 examples/make_examples.py "$work" >/dev/null
for example in amber_dusk harbour_night; do
  scale=()
  [[ $example == amber_dusk ]] && scale=(--scale)
  build/bin/zel convert -q "$work/$example.zip" "$work/$example-qtheme.zip"
  build/bin/zel preview -q "${scale[@]}" "$work/$example-qtheme.zip" \
    -o "$top/docs/preview-$example.png"
  echo "docs/preview-$example.png"
done
# The live page of zel serve on the amber_dusk folder, as headless Chromium shows it.
SCREENSHOT="$top/docs/serve-page.png" /usr/bin/python3 zelcli/Serve_test.py build/bin/zel examples
echo "docs/serve-page.png"
