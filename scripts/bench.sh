#!/usr/bin/env bash
# Measures ZEL's whole conversion side by side with archivers doing the same unpacking and
# packing of the same packages in the same run: Info-ZIP unzip + zip -6, bsdtar, 7-Zip
# (7zz x + 7zz a -tzip) and the minizip floor (every entry inflated and deflated again, nothing
# written in between). It prints each tool's wall time and CPU time, their ratios to Info-ZIP's,
# the size of each output against Info-ZIP's on the same files, and peak memory; then the peak
# memory of ZEL and of themec.exe alone, and the micro-benchmarks; then catalogs through zel
# (scripts/bench-catalog.sh).
#
# Usage: scripts/bench.sh [--huge] [--runs N] [--only NAME,...]
#   --huge    also builds a 512 MiB variant of "large", checks that memory stays flat and runs
#             every tool on it once (the same as ZEL_BENCH_HUGE=1; building it takes a minute)
#   --runs N  runs of each tool per package (default 5), alternating; medians are reported
#   --only    measures only these packages (typical, many, large, text) and judges only their
#             targets, without the memory check, the micro-benchmarks and the catalogs
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

huge=${ZEL_BENCH_HUGE:-0}
runs=5
only=
while [[ $# -gt 0 ]]; do
  case $1 in
    --huge) huge=1 ;;
    --runs) runs=$2; shift ;;
    --only) only=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
measured=(typical many large text)
if [[ -n $only ]]; then
  IFS=, read -r -a measured <<<"$only"
  huge=0
fi
is_measured() { [[ " ${measured[*]} " == *" $1 "* ]]; }

scripts/setup.sh
build=$top/build-release
echo "Building Release in $build ..."
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target ZEL themec convtags zel_bench zel_zip_floor >/dev/null
dist=$build/dist
sevenzip=$(command -v 7zz || command -v 7z)

# The packages depend only on the generator, so a generator that did not change is not rerun.
generator=$top/bench/make_packages.py
packages=$build/bench-packages/$(sha256sum "$generator" | cut -c1-12)
names=(typical many large text)
[[ $huge == 1 ]] && names+=(large-512)
for name in "${names[@]}"; do
  [[ -f $packages/$name.zip ]] && continue
  echo "Making the package \"$name\" ..."
  python3 "$generator" "$packages" "$name" >/dev/null
done

scratch=$(mktemp -d "$build/bench-scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/temp"
export TEMP=$scratch/temp

tools=(ZEL Info-ZIP bsdtar 7-Zip floor)
measure() { python3 "$top/bench/measure.py" "${peak_option[@]}" "$@"; }

# One run of a tool on a package: "WALL CPU" in microseconds, or with --peak its peak memory in
# KiB. Only the tool's own commands are timed; the folders they unpack into are made beforehand.
run_tool() {
  local peak_option=()
  [[ $1 == --peak ]] && { peak_option=(--peak); shift; }
  local tool=$1 package=$2 out=$scratch/out-$1.zip unpacked=$scratch/unpacked-$1
  rm -rf "$out" "$unpacked"
  mkdir -p "$unpacked"
  case $tool in
    ZEL) measure --cd "$dist" ./ZEL "$package" "$out" -c ;;
    Info-ZIP) measure unzip -q -o "$package" -d "$unpacked" --then --cd "$unpacked" zip -q -6 -r "$out" . ;;
    bsdtar) measure bsdtar -xf "$package" -C "$unpacked" --then --cd "$unpacked" bsdtar --format zip -cf "$out" . ;;
    7-Zip) measure "$sevenzip" x -y -bso0 -bsp0 "-o$unpacked" "$package" --then --cd "$unpacked" "$sevenzip" a -tzip -bso0 -bsp0 "$out" . ;;
    floor) measure "$build/bench/zel_zip_floor" "$package" "$out" ;;
  esac
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f s", us / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
size_of() { stat -c %s "$1"; }

# Every entry of ZEL's package is deflated at the normal level, or stored as it is where deflate
# makes it larger: no lower level, no other method.
check_deflated() {
  local bad
  bad=$(unzip -v "$1" | awk '/^-+/ { body = !body; next } body && $2 != "Defl:N" && $2 != "Stored"')
  if [[ -n $bad ]]; then
    echo "entries of the converted $2 neither deflated at the normal level nor stored:" >&2
    echo "$bad" >&2
    exit 1
  fi
}

# How many bytes the deflated entries of ZEL's package take beyond their files' bytes: 0 when
# every entry that deflate makes larger is stored as it is. Also counts them: "BYTES ENTRIES".
stored_excess() {
  unzip -v "$1" | awk '/^-+/ { body = !body; next }
    body && $2 == "Defl:N" && $3 > $1 { excess += $3 - $1; count++ }
    END { print excess + 0, count + 0 }'
}

# ZEL's package size against Info-ZIP zip -6 of the same files: the files of a kept work tree
# that the package holds (those directly in the output folder, without .lua and .exe).
zel_size_ratio() {
  local package=$1 qtheme=$scratch/temp/ZEL-Temp/QTheme
  rm -rf "$scratch/temp/ZEL-Temp" "$scratch/zel-kept.zip" "$scratch/iz-same.zip"
  (cd "$dist" && ./ZEL "$package" "$scratch/zel-kept.zip" >/dev/null)
  check_deflated "$scratch/zel-kept.zip" "$(basename "$package")"
  stored_excess "$scratch/zel-kept.zip" >"$scratch/stored-excess"
  (cd "$qtheme" && find . -maxdepth 1 -type f ! -name '*.lua' ! -name '*.exe' -printf '%P\n' |
    zip -q -6 "$scratch/iz-same.zip" -@)
  ratio "$(size_of "$scratch/zel-kept.zip")" "$(size_of "$scratch/iz-same.zip")"
  rm -rf "$scratch/temp/ZEL-Temp"
}

# Peak memory of ZEL alone (a whole conversion with "-c") and of themec.exe alone (run on the
# theme.lua of a conversion that keeps its work tree).
measure_memory() {
  local package=$1 qtheme=$scratch/temp/ZEL-Temp/QTheme
  zel_kib=$(cd "$dist" && /usr/bin/time -f %M ./ZEL "$package" "$scratch/mem.zip" -c 2>&1 >/dev/null)
  (cd "$dist" && ./ZEL "$package" "$scratch/mem.zip" >/dev/null)
  themec_kib=$(cd "$qtheme" && /usr/bin/time -f %M "$qtheme/themec.exe" -o "$scratch/skin.bar" \
    "$qtheme/theme.lua" 2>&1 >/dev/null)
  [[ -s $scratch/skin.bar ]] || { echo "themec.exe made no skin for $package" >&2; exit 1; }
  rm -rf "$scratch/temp/ZEL-Temp" "$scratch/skin.bar" "$scratch/mem.zip"
}

declare -A wall cpu peak size stored_excess
measure_package() {
  local name=$1 count=$2 package=$packages/$1.zip tool i
  echo "Measuring \"$name\" ($count runs of each tool, alternating; load: $(cut -d' ' -f1-3 /proc/loadavg)) ..."
  size[$name,ZEL]=$(zel_size_ratio "$package")
  stored_excess[$name]=$(cat "$scratch/stored-excess")
  # The first run of each tool warms the page cache and measures its peak memory.
  for tool in "${tools[@]}"; do peak[$name,$tool]=$(run_tool --peak "$tool" "$package"); done
  declare -A walls cpus
  for ((i = 0; i < count; i++)); do
    for tool in "${tools[@]}"; do
      read -r w c < <(run_tool "$tool" "$package")
      walls[$tool]+=" $w" cpus[$tool]+=" $c"
    done
  done
  for tool in "${tools[@]}"; do
    # shellcheck disable=SC2086
    wall[$name,$tool]=$(median ${walls[$tool]})
    # shellcheck disable=SC2086
    cpu[$name,$tool]=$(median ${cpus[$tool]})
    [[ $tool == ZEL ]] && continue
    size[$name,$tool]=$(ratio "$(size_of "$scratch/out-$tool.zip")" "$(size_of "$scratch/out-Info-ZIP.zip")")
  done
}

for name in "${measured[@]}"; do measure_package "$name" "$runs"; done
if [[ -z $only ]]; then
  measure_memory "$packages/large.zip"
  large_zel_kib=$zel_kib large_themec_kib=$themec_kib
fi
if [[ $huge == 1 ]]; then
  measure_package large-512 1
  measure_memory "$packages/large-512.zip"
  huge_zel_kib=$zel_kib huge_themec_kib=$themec_kib
fi

declare -A targets=([typical]="ZEL/IZ <= 0.35" [many]="ZEL/IZ <= 0.7"
  [large]="ZEL/IZ <= 0.25, below 7-Zip's wall on one core; ZEL's CPU the least" [text]="size within 1 %"
  [large-512]="one run of each")
echo
echo "Median of $runs runs (large-512: one run). IZ: Info-ZIP unzip + zip -6. Each archiver unpacks"
echo "the package and packs the unpacked files again; ZEL converts it with -c. size/IZ: the output"
echo "against Info-ZIP's zip -6 of the same files (for ZEL: the files its package holds)."
row='%-10s %-9s %10s %8s %10s %8s %8s %10s\n'
printf "$row" package tool wall wall/IZ CPU CPU/IZ size/IZ peak
shown=("${measured[@]}")
[[ $huge == 1 ]] && shown+=(large-512)
for name in "${shown[@]}"; do
  for tool in "${tools[@]}"; do
    printf "$row" "$name" "$tool" "$(seconds "${wall[$name,$tool]}")" \
      "$(ratio "${wall[$name,$tool]}" "${wall[$name,Info-ZIP]}")" \
      "$(seconds "${cpu[$name,$tool]}")" "$(ratio "${cpu[$name,$tool]}" "${cpu[$name,Info-ZIP]}")" \
      "${size[$name,$tool]}" "$(mib "${peak[$name,$tool]}")"
  done
  echo "           target: ${targets[$name]}; every ZEL entry deflated or, where deflate makes it larger, stored; ZEL size within 1 %"
done

# The verdicts are printed together at the end, after the catalogs, which add theirs to the file.
verdicts=$scratch/verdicts
: >"$verdicts"
verdict() {
  if awk "BEGIN { exit !($2) }"; then echo "  met     $1"; else echo "  MISSED  $1"; fi >>"$verdicts"
}
print_verdicts() {
  echo
  echo "Targets (ratios of this run, measured side by side)"
  cat "$verdicts"
}
for name in "${shown[@]}"; do
  verdict "$name: ZEL size/IZ ${size[$name,ZEL]} at most 1 % above" "${size[$name,ZEL]} <= 1.01"
  read -r excess larger <<<"${stored_excess[$name]}"
  verdict "$name: ZEL entries that deflate makes larger are stored ($larger deflated entries, $excess bytes, above their files' sizes)" \
    "$excess == 0"
done
if is_measured typical; then
  verdict "typical: ZEL/IZ $(ratio "${wall[typical,ZEL]}" "${wall[typical,Info-ZIP]}") <= 0.35" \
    "${wall[typical,ZEL]} <= 0.35 * ${wall[typical,Info-ZIP]}"
fi
if is_measured many; then
  verdict "many: ZEL/IZ $(ratio "${wall[many,ZEL]}" "${wall[many,Info-ZIP]}") <= 0.7" \
    "${wall[many,ZEL]} <= 0.7 * ${wall[many,Info-ZIP]}"
fi
if is_measured large; then
  verdict "large: ZEL/IZ $(ratio "${wall[large,ZEL]}" "${wall[large,Info-ZIP]}") <= 0.25" \
    "${wall[large,ZEL]} <= 0.25 * ${wall[large,Info-ZIP]}"
  verdict "large: ZEL wall $(seconds "${wall[large,ZEL]}") below 7-Zip's $(seconds "${wall[large,7-Zip]}")" \
    "${wall[large,ZEL]} < ${wall[large,7-Zip]}"
  verdict "large: ZEL on one core (CPU/wall $(ratio "${cpu[large,ZEL]}" "${wall[large,ZEL]}") at most 1.05)" \
    "${cpu[large,ZEL]} <= 1.05 * ${wall[large,ZEL]}"
  verdict "large: ZEL wall below bsdtar's" "${wall[large,ZEL]} < ${wall[large,bsdtar]}"
  for tool in Info-ZIP bsdtar 7-Zip; do
    verdict "large: ZEL CPU below $tool's" "${cpu[large,ZEL]} < ${cpu[large,$tool]}"
  done
fi
# The designer's page, where this zel has serve: from the save of a .col line to the page's event.
if "$build/bin/zel" help serve >/dev/null 2>&1; then
  serve_ms=$(python3 "$top/bench/serve_latency.py" "$build/bin/zel" "$top/examples" "$scratch/serve")
  verdict "designer's page: a .col change reaches the page in $serve_ms ms (median), at most 300" \
    "$serve_ms <= 300"
else
  echo "  not measured     designer's page (this zel has no serve)" >>"$verdicts"
fi
# The Windows build under wine, where ZEL_WINDOWS_BUILD names its build folder: its ZEL.exe and
# the Linux ZEL on the same package, alternating, with the same engines.
if [[ -n ${ZEL_WINDOWS_BUILD:-} && -f $ZEL_WINDOWS_BUILD/dist/ZEL.exe ]] && command -v wine >/dev/null; then
  declare -A wine_walls
  for name in typical large; do
    package=$packages/$name.zip
    wine_package=$(winepath -w "$package" 2>/dev/null)
    wine_out=$(winepath -w "$scratch/out-wine.zip" 2>/dev/null)
    wine_walls[$name,linux]="" wine_walls[$name,wine]=""
    (cd "$ZEL_WINDOWS_BUILD/dist" && wine ./ZEL.exe "$wine_package" "$wine_out" -c >/dev/null 2>&1)  # warms wine
    for ((i = 0; i < runs; i++)); do
      read -r w _ < <(run_tool ZEL "$package")
      wine_walls[$name,linux]+=" $w"
      rm -f "$scratch/out-wine.zip"
      read -r w _ < <(measure --cd "$ZEL_WINDOWS_BUILD/dist" wine ./ZEL.exe "$wine_package" "$wine_out" -c)
      wine_walls[$name,wine]+=" $w"
    done
    # shellcheck disable=SC2086
    linux_wall=$(median ${wine_walls[$name,linux]}) wine_wall=$(median ${wine_walls[$name,wine]})
    verdict "Windows build under wine on $name: $(ratio "$wine_wall" "$linux_wall") x the Linux build's wall, at most 1.3" \
      "$wine_wall <= 1.3 * $linux_wall"
  done
else
  echo "  not measured     Windows build under wine (set ZEL_WINDOWS_BUILD to its build folder)" >>"$verdicts"
fi
[[ -n $only ]] && { print_verdicts; exit 0; }

echo
echo "Peak resident memory of each program alone"
printf '%-10s %12s %12s   %s\n' package ZEL themec.exe target
printf '%-10s %12s %12s   %s\n' large "$(mib "$large_zel_kib")" "$(mib "$large_themec_kib")" \
  "each under 64 MiB"
if [[ $huge == 1 ]]; then
  printf '%-10s %12s %12s   %s\n' large-512 "$(mib "$huge_zel_kib")" "$(mib "$huge_themec_kib")" \
    "the same as for large"
fi

echo
echo "Micro-benchmarks"
"$build/bench/zel_bench"
echo
ZEL_BENCH_VERDICTS=$verdicts scripts/bench-catalog.sh "$build"
print_verdicts
