#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each of them, side by side, for SECONDS (default 30)
# on a copy of its seed corpus in a scratch folder. Exits non-zero when any target finds a crash,
# a leak or a timeout; the scratch folder with the finding is kept then and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }

scripts/setup.sh

CC=clang CXX=clang++ cmake -S fuzz -B fuzz/build >/dev/null
cmake --build fuzz/build -j"$(nproc)"

# Per target: the input size bound; larger inputs only slow the search down.
declare -A max_len=(
  [spc_reader_fuzz]=16384
  [skin_scheme_fuzz]=16384
  [conv_tags_fuzz]=16384
  [input_package_fuzz]=32768
  [theme_script_fuzz]=4096
  [skin_dump_fuzz]=8192
  [package_check_fuzz]=16384
  [preview_fuzz]=32768
  [serve_admission_fuzz]=1024
)
targets=(spc_reader_fuzz skin_scheme_fuzz conv_tags_fuzz input_package_fuzz theme_script_fuzz
         skin_dump_fuzz package_check_fuzz preview_fuzz serve_admission_fuzz)

scratch=$(mktemp -d /tmp/zel-fuzz-run.XXXXXX)
echo "== fuzzing ${#targets[@]} targets for ${seconds} s each in $scratch"

declare -A pids
for target in "${targets[@]}"; do
  work=$scratch/$target
  mkdir -p "$work/corpus" "$work/findings"
  cp -R "fuzz/corpus/$target/." "$work/corpus/"
  options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10
           -max_len="${max_len[$target]}" -print_final_stats=1
           -artifact_prefix="$work/findings/")
  [[ -f fuzz/dict/$target.dict ]] && options+=(-dict="$PWD/fuzz/dict/$target.dict")
  ( cd "$work" && exec "$OLDPWD/fuzz/build/$target" "${options[@]}" "$work/corpus" ) \
    >"$work/log.txt" 2>&1 &
  pids[$target]=$!
done

failed=0
printf '%-20s %12s %8s %8s %s\n' target executions cov ft result
for target in "${targets[@]}"; do
  work=$scratch/$target
  status=0
  wait "${pids[$target]}" || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt" | tail -1)
  last=$(grep -E '^#[0-9]+' "$work/log.txt" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result=clean
  if [[ $status -ne 0 ]] || compgen -G "$work/findings/*" >/dev/null; then
    result="FOUND (exit $status): $(ls "$work/findings" | tr '\n' ' ')"
    failed=1
  fi
  printf '%-20s %12s %8s %8s %s\n' "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" "$result"
done

if [[ $failed -ne 0 ]]; then
  for target in "${targets[@]}"; do
    compgen -G "$scratch/$target/findings/*" >/dev/null || continue
    echo "== $target: $scratch/$target/log.txt"
    grep -E 'ERROR|SUMMARY|invariant|Test unit written' "$scratch/$target/log.txt" | head -20 || true
  done
  echo "fuzzing found problems; findings kept in $scratch" >&2
  exit 1
fi
rm -rf "$scratch"
echo "fuzzing found nothing"
