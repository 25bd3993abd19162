#!/usr/bin/env bash
# Makes the Debian package into the build folder, as the README says, and holds it to lintian: no
# error and no warning. The informational and pedantic tags are printed for a look.
# Usage: lintian_test.sh BUILD VERSION; exit code 77 when lintian is not installed.
set -euo pipefail
build=$1
version=$2

log=$(mktemp)
trap 'rm -f "$log"' EXIT
cpack --config "$build/CPackConfig.cmake" >"$log" 2>&1 || { cat "$log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$build/zel_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { cat "$log" >&2; echo "FAIL: cpack made no $deb" >&2; exit 1; }

command -v lintian >/dev/null || { echo "lintian is not installed: $deb is not checked"; exit 77; }
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$deb" ||
  { echo "FAIL: lintian finds errors or warnings in $deb" >&2; exit 1; }
echo "lintian finds no error and no warning in $deb"
