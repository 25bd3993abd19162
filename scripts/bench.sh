#!/usr/bin/env bash
# Measures ZEL's whole conversion against Info-ZIP unzip + zip -6 of the same packages (and
# against the minizip floor: inflating and deflating every entry, nothing written in between),
# the peak memory of ZEL and of themec.exe, and runs the micro-benchmarks.
#
# Usage: scripts/bench.sh [--huge] [--runs N]
#   --huge    also builds a 512 MiB variant of "large" and checks that memory stays flat
#             (the same as ZEL_BENCH_HUGE=1; building that package takes a minute or two)
#   --runs N  runs of each side per package (default 5); the median is reported
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

huge=${ZEL_BENCH_HUGE:-0}
runs=5
while [[ $# -gt 0 ]]; do
  case $1 in
    --huge) huge=1 ;;
    --runs) runs=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

scripts/setup.sh
build=$top/build-release
echo "Building Release in $build ..."
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target ZEL themec convtags zel_bench zel_zip_floor >/dev/null
dist=$build/dist

# The packages depend only on the generator, so a generator that did not change is not rerun.
generator=$top/bench/make_packages.py
packages=$build/bench-packages/$(sha256sum "$generator" | cut -c1-12)
names=(typical many large)
[[ $huge == 1 ]] && names+=(large-512)
for name in "${names[@]}"; do
  [[ -f $packages/$name.zip ]] && continue
  echo "Making the package \"$name\" ..."
  python3 "$generator" "$packages" "$name" >/dev/null
done

scratch=$(mktemp -d "$build/bench-scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/temp"

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds

# One whole console conversion with "-c", from the runnable tree, in microseconds.
run_zel() {
  local package=$1 output=$scratch/zel-out.zip start end
  rm -f "$output"
  start=$(now)
  (cd "$dist" && TEMP=$scratch/temp ./ZEL "$package" "$output" -c >"$scratch/zel.log")
  end=$(now)
  grep -q "_END:0:" "$scratch/zel.log" || { echo "ZEL failed on $package:" >&2; cat "$scratch/zel.log" >&2; exit 1; }
  echo $((end - start))
}

# Info-ZIP: unpack into a fresh folder and zip that folder again at level 6, in microseconds.
run_infozip() {
  local package=$1 start end
  rm -rf "$scratch/unzipped" "$scratch/rezipped.zip"
  start=$(now)
  unzip -q -o "$package" -d "$scratch/unzipped"
  (cd "$scratch/unzipped" && zip -q -6 -r "$scratch/rezipped.zip" .)
  end=$(now)
  echo $((end - start))
}

# The minizip floor of a conversion, in microseconds.
run_floor() {
  local package=$1 start end
  rm -f "$scratch/floor.zip"
  start=$(now)
  "$build/bench/zel_zip_floor" "$package" "$scratch/floor.zip"
  end=$(now)
  echo $((end - start))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f s", us / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Peak resident memory in KiB of a command, from GNU time.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

# Every entry of the package is deflated at the normal level: nothing stored, no lower level.
check_output() {
  local bad
  bad=$(unzip -v "$scratch/zel-out.zip" | awk '/^-+/ { body = !body; next } body && $2 != "Defl:N"')
  if [[ -n $bad ]]; then
    echo "entries of the converted $1 not deflated at the normal level:" >&2
    echo "$bad" >&2
    exit 1
  fi
}

# Peak memory of ZEL (a whole conversion with "-c") and of themec.exe (run on the theme.lua of
# a conversion that keeps its work tree).
measure_memory() {
  local package=$1 qtheme=$scratch/temp/ZEL-Temp/QTheme
  zel_kib=$(cd "$dist" && TEMP=$scratch/temp peak_kib ./ZEL "$package" "$scratch/zel-out.zip" -c)
  (cd "$dist" && TEMP=$scratch/temp ./ZEL "$package" "$scratch/zel-out.zip" >/dev/null)
  themec_kib=$(cd "$qtheme" && peak_kib "$qtheme/themec.exe" -o "$scratch/skin.bar" "$qtheme/theme.lua")
  [[ -s $scratch/skin.bar ]] || { echo "themec.exe made no skin for $package" >&2; exit 1; }
  rm -rf "$scratch/temp/ZEL-Temp" "$scratch/skin.bar"
}

declare -A zel_median infozip_median floor_median
for name in typical many large; do
  package=$packages/$name.zip
  echo "Measuring \"$name\" ($runs runs of each, alternating) ..."
  run_zel "$package" >/dev/null  # warms the page cache for both sides
  check_output "$name"
  zel_times=() infozip_times=() floor_times=()
  for ((i = 0; i < runs; i++)); do
    zel_times+=("$(run_zel "$package")")
    infozip_times+=("$(run_infozip "$package")")
    floor_times+=("$(run_floor "$package")")
  done
  zel_median[$name]=$(median "${zel_times[@]}")
  infozip_median[$name]=$(median "${infozip_times[@]}")
  floor_median[$name]=$(median "${floor_times[@]}")
done

measure_memory "$packages/large.zip"
large_zel_kib=$zel_kib large_themec_kib=$themec_kib
if [[ $huge == 1 ]]; then
  echo "Measuring memory on \"large-512\" ..."
  measure_memory "$packages/large-512.zip"
  huge_zel_kib=$zel_kib huge_themec_kib=$themec_kib
  huge_zel_time=$(run_zel "$packages/large-512.zip")
  huge_infozip_time=$(run_infozip "$packages/large-512.zip")
  huge_floor_time=$(run_floor "$packages/large-512.zip")
fi

echo
echo "Whole conversion (median of $runs runs): ZEL -c against Info-ZIP unzip + zip -6,"
echo "and the minizip floor (every entry inflated and deflated again, nothing written between)"
row='%-10s %10s %10s %8s %10s %9s %8s   %s\n'
printf "$row" package ZEL Info-ZIP ZEL/IZ floor ZEL/floor floor/IZ "target (IZ: Info-ZIP)"
declare -A targets=([typical]="ZEL under 0.100 s" [many]="ZEL/IZ <= 1.00" [large]="ZEL/IZ <= 0.85")
for name in typical many large; do
  printf "$row" "$name" "$(seconds "${zel_median[$name]}")" "$(seconds "${infozip_median[$name]}")" \
    "$(ratio "${zel_median[$name]}" "${infozip_median[$name]}")" \
    "$(seconds "${floor_median[$name]}")" "$(ratio "${zel_median[$name]}" "${floor_median[$name]}")" \
    "$(ratio "${floor_median[$name]}" "${infozip_median[$name]}")" "${targets[$name]}"
done
if [[ $huge == 1 ]]; then
  printf "$row" large-512 "$(seconds "$huge_zel_time")" "$(seconds "$huge_infozip_time")" \
    "$(ratio "$huge_zel_time" "$huge_infozip_time")" "$(seconds "$huge_floor_time")" \
    "$(ratio "$huge_zel_time" "$huge_floor_time")" \
    "$(ratio "$huge_floor_time" "$huge_infozip_time")" "one run of each"
fi
echo
echo "Peak resident memory"
printf '%-10s %12s %12s   %s\n' package ZEL themec.exe target
printf '%-10s %12s %12s   %s\n' large "$(mib "$large_zel_kib")" "$(mib "$large_themec_kib")" \
  "ZEL under 16 MiB, themec.exe under 32 MiB"
if [[ $huge == 1 ]]; then
  printf '%-10s %12s %12s   %s\n' large-512 "$(mib "$huge_zel_kib")" "$(mib "$huge_themec_kib")" \
    "the same as for large"
fi

echo
echo "Micro-benchmarks"
"$build/bench/zel_bench"
