#!/usr/bin/env bash
# Measures the Windows build's ZEL.exe under wine side by side with the Linux build's ZEL on the
# bench's packages, in one run: each package is converted by both in turn (alternating, RUNS
# times each), and the medians of the wall times and their ratio are printed, with wine's own
# start-up cost (ZEL.exe started without arguments) apart. Both builds are RelWithDebInfo.
#
# Usage: scripts/bench-windows.sh [RUNS]     # after scripts/test-windows.sh built both
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
runs=${1:-5}
linux=$top/build/dist
windows=$top/build-windows/dist
[[ -x $linux/ZEL && -f $windows/ZEL.exe ]] ||
  { echo "build both first (scripts/test-windows.sh)" >&2; exit 1; }
export WINEPREFIX=$top/build-windows/wine-prefix WINEDEBUG=-all LC_ALL=C.UTF-8
export TZ=UTC
[[ -d $WINEPREFIX ]] || { echo "no wine prefix: run scripts/test-windows.sh first" >&2; exit 1; }
# The prefix's server is kept alive through the run (and ended after it, when this run started it).
scratch=""
if wineserver -p </dev/null >/dev/null 2>&1; then
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
else
  trap 'rm -rf "$scratch"' EXIT
fi

generator=$top/bench/make_packages.py
packages=$top/build-windows/bench-packages/$(sha256sum "$generator" | cut -c1-12)
names=(typical many large text)
for name in "${names[@]}"; do
  [[ -f $packages/$name.zip ]] || python3 "$generator" "$packages" "$name" >/dev/null
done
scratch=$(mktemp -d "$top/build-windows/bench-scratch.XXXXXX")
mkdir -p "$scratch/temp"
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

# The wall time of one command in microseconds; its output is dropped, its failure fatal.
wall() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%8.1f ms", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%6.2f", a / b }'; }

linux_run() { (cd "$linux" && TEMP=$scratch/temp wall ./ZEL "$1" "$scratch/linux.zip" -c); }
windows_run() { (cd "$windows" && wall wine ZEL.exe "$(winpath "$1")" "$(winpath "$scratch/windows.zip")" -c); }

# wine's start of a program: ZEL.exe without arguments prints its usage and ends.
starts=()
for ((i = 0; i < runs; i++)); do
  starts+=("$(cd "$windows" && start=$(date +%s%N); wine ZEL.exe >/dev/null 2>&1 || true
    echo $((($(date +%s%N) - start) / 1000)))")
done
start_cost=$(median "${starts[@]}")
echo "wine's start of ZEL.exe: $(ms "$start_cost") (median of $runs)"
printf '%-8s %12s %12s %8s %22s\n' package Linux Windows ratio "ratio without start"
for name in "${names[@]}"; do
  package=$packages/$name.zip
  linux_run "$package" >/dev/null
  windows_run "$package" >/dev/null
  l=() w=()
  for ((i = 0; i < runs; i++)); do
    l+=("$(linux_run "$package")")
    w+=("$(windows_run "$package")")
  done
  [[ -s $scratch/linux.zip && -s $scratch/windows.zip ]] || { echo "$name: no package" >&2; exit 1; }
  lm=$(median "${l[@]}") wm=$(median "${w[@]}")
  printf '%-8s %12s %12s %8s %22s\n' "$name" "$(ms "$lm")" "$(ms "$wm")" "$(ratio "$wm" "$lm")" \
    "$(ratio "$((wm > start_cost ? wm - start_cost : 1))" "$lm")"
done
