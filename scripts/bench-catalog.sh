#!/usr/bin/env bash
# Measures zel on catalogs: ZEL_CATALOG_PACKAGES generated typical packages (2,000 unless set)
# converted with zel convert --jobs 1, with --jobs = cores, and with as many plain ZEL runs at once
# sharing one temporary folder (packages per second and CPU time per package for each, medians of
# ZEL_CATALOG_ROUNDS rounds, 3 unless set, with the load average of the machine);
# and the peak memory of zel itself on catalogs of 100, 1,000
# and 10,000 packages without content; and the same 200 packages through
# scripts/convert-on-hosts.sh on two ssh hosts that are this machine, four batches at once on
# each (medians of ZEL_HOSTS_ROUNDS rounds, 3 unless set), beside zel convert --jobs 8 here.
# scripts/bench.sh runs it after its own measurements; with ZEL_BENCH_VERDICTS set, the verdicts
# on the catalog targets are added to that file as well.
#
# Usage: scripts/bench-catalog.sh [BUILD]   (BUILD: a Release build folder, default build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=${1:-$top/build-release}

scripts/setup.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target ZEL themec convtags zel zel_messages >/dev/null
dist=$build/dist
cores=$(nproc)
count=${ZEL_CATALOG_PACKAGES:-2000}

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f s", us / 1e6 }'; }
rate() { awk -v n="$1" -v us="$2" 'BEGIN { printf "%.1f", n / (us / 1e6) }'; }
per_package() { awk -v us="$1" -v n="$count" 'BEGIN { printf "%.1f", us / n / 1e3 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

# The catalogs depend only on their generators, so generators that did not change are not rerun.
catalogs=$build/bench-catalogs/$(cat "$top/bench/make_catalog.py" "$top/bench/make_packages.py" |
  sha256sum | cut -c1-12)
make_catalog() {  # KIND COUNT: the folder of that catalog
  local folder=$catalogs/$1-$2
  if [[ ! -f $folder/.complete ]]; then
    echo "Making the catalog of $2 \"$1\" packages ..." >&2
    rm -rf "$folder"
    python3 "$top/bench/make_catalog.py" "$folder" "$1" "$2"
    touch "$folder/.complete"
  fi
  echo "$folder"
}

# Wall time and CPU time (user + system, of zel and every program it started) of zel convert
# on a catalog, in microseconds; every package must convert.
run_catalog() {
  local catalog=$1 jobs=$2 out=$catalog_scratch/out times=$catalog_scratch/times start end
  rm -rf "$out"
  start=$(now)
  TMPDIR=$catalog_scratch/temp /usr/bin/time -f '%U %S' -o "$times" "$build/bin/zel" convert \
    "$catalog" --output-dir "$out" --jobs "$jobs" >"$catalog_scratch/zel.log" || {
    echo "zel convert failed:" >&2; cat "$catalog_scratch/zel.log" >&2; exit 1; }
  end=$(now)
  awk -v wall=$((end - start)) '{ printf "%d %d\n", wall, ($1 + $2) * 1e6 }' "$times"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Wall time of plain ZEL runs, as many at once as there are cores, all in one temporary folder.
run_shared() {
  local catalog=$1 out=$catalog_scratch/out start end
  rm -rf "$out" "$catalog_scratch/shared"
  mkdir -p "$out" "$catalog_scratch/shared"
  start=$(now)
  find "$catalog" -name '*.zip' -print0 | (cd "$dist" && TEMP=$catalog_scratch/shared xargs -0 \
    -P "$cores" -I{} sh -c './ZEL "$1" "$2/$(basename "$1" .zip)-qtheme.zip" -c >/dev/null' \
    _ {} "$out")
  end=$(now)
  local made
  made=$(find "$out" -name '*-qtheme.zip' | wc -l)
  [[ $made -eq $(find "$catalog" -name '*.zip' | wc -l) ]] || {
    echo "shared ZEL runs made $made packages" >&2; exit 1; }
  echo $((end - start))
}

# Peak resident memory of zel itself (not of the ZEL runs it starts) on a catalog, in KiB: the
# high-water mark the system keeps for the process, read until it ends.
zel_peak_kib() {
  local catalog=$1 out=$catalog_scratch/out peak=0 pid value
  rm -rf "$out"
  TMPDIR=$catalog_scratch/temp "$build/bin/zel" convert "$catalog" --output-dir "$out" \
    >"$catalog_scratch/zel.log" &
  pid=$!
  while value=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) && [[ -n $value ]]; do
    peak=$value
    sleep 0.02
  done
  wait "$pid" || { echo "zel convert failed:" >&2; cat "$catalog_scratch/zel.log" >&2; exit 1; }
  echo "$peak"
}

# The catalog through convert-on-hosts.sh on two ssh servers of this machine (a loopback
# network: what the hosts cost beyond the conversions is their ssh sessions and copies, not a
# link), four batches at once on each, beside zel convert --jobs 8 here: wall times in
# microseconds, medians of their rounds. Prints why when ssh servers cannot run here.
hosts_bench() {
  local catalog=$1 rounds=${ZEL_HOSTS_ROUNDS:-3} tool round start end hosts_walls=() local_walls=()
  for tool in /usr/sbin/sshd ssh ssh-keygen parallel rsync; do
    command -v "$tool" >/dev/null || { echo "no $tool: the hosts are not measured"; return; }
  done
  [[ $(id -u) -eq 0 ]] && mkdir -p /run/sshd
  [[ -d /run/sshd ]] || { echo "sshd needs /run/sshd, which only root can make"; return; }
  # shellcheck source=scripts/loopback-hosts.sh
  source "$top/scripts/loopback-hosts.sh"
  loopback_hosts_init "$catalog_scratch/ssh" && loopback_host_start bench-host-1 &&
    loopback_host_start bench-host-2 || { echo "sshd does not start here"; return; }
  printf '4/bench-host-1\n4/bench-host-2\n' >"$catalog_scratch/hosts"
  echo "Converting 200 packages on two ssh hosts of this machine and with zel --jobs 8 ..." >&2
  for ((round = 0; round < rounds; round++)); do
    rm -rf "$catalog_scratch/hosts-out"
    start=$(now)
    TMPDIR=$catalog_scratch/temp "$top/scripts/convert-on-hosts.sh" --hosts "$catalog_scratch/hosts" \
      --zel "$build/bin/zel" --host-dir "$catalog_scratch/host-dir" "$catalog" \
      "$catalog_scratch/hosts-out" >"$catalog_scratch/hosts.log" 2>&1 || {
      echo "convert-on-hosts failed:" >&2; cat "$catalog_scratch/hosts.log" >&2; exit 1; }
    end=$(now)
    hosts_walls+=($((end - start)))
    read -r wall _ < <(run_catalog "$catalog" 8)
    local_walls+=("$wall")
  done
  loopback_hosts_stop
  local hosts here batches
  hosts=$(median "${hosts_walls[@]}") here=$(median "${local_walls[@]}")
  batches=$(($(wc -l <"$catalog_scratch/hosts-out/zel-hosts.joblog") - 1))
  echo "Catalog of 200 typical packages: two ssh hosts of this machine with 4 batches at once each" \
    "($batches batches, one zel convert each), and zel on this machine, medians of $rounds rounds"
  local row='%-44s %10s %12s\n'
  printf "$row" run seconds packages/s
  printf "$row" "convert-on-hosts.sh, 2 hosts x 4 batches" "$(seconds "$hosts")" "$(rate 200 "$hosts")"
  printf "$row" "zel convert --jobs 8, this machine" "$(seconds "$here")" "$(rate 200 "$here")"
  awk -v hosts="$hosts" -v here="$here" 'BEGIN {
    printf "the hosts take %.1f times as long as zel convert --jobs 8 here\n", hosts / here }'
}

catalog_bench() {
  catalog_scratch=$(mktemp -d "$build/bench-catalog.XXXXXX")
  trap 'declare -F loopback_hosts_stop >/dev/null && loopback_hosts_stop; rm -rf "$catalog_scratch"' EXIT
  mkdir -p "$catalog_scratch/temp"
  local typical
  typical=$(make_catalog typical "$count")
  echo "Converting $count packages: zel --jobs 1, zel --jobs $cores, $cores plain ZEL runs sharing a temporary folder ..."
  run_catalog "$typical" "$cores" >/dev/null  # warms the page cache
  # Rounds of one and all jobs in turn, so that a change in the load of a shared machine falls
  # on both alike; each figure is the median of its rounds (a run on all cores lasts half a
  # second, which one busy moment can stretch by a tenth).
  local rounds=${ZEL_CATALOG_ROUNDS:-3} wall cpu shared load_before load_after
  local one_walls=() all_walls=() one_cpus=() all_cpus=()
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  for ((round = 0; round < rounds; round++)); do
    read -r wall cpu < <(run_catalog "$typical" 1)
    one_walls+=("$wall") one_cpus+=("$cpu")
    read -r wall cpu < <(run_catalog "$typical" "$cores")
    all_walls+=("$wall") all_cpus+=("$cpu")
  done
  local one all one_cpu all_cpu
  one=$(median "${one_walls[@]}") all=$(median "${all_walls[@]}")
  one_cpu=$(median "${one_cpus[@]}") all_cpu=$(median "${all_cpus[@]}")
  shared=$(run_shared "$typical")
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  declare -A peaks
  local n
  for n in 100 1000 10000; do
    echo "Peak memory of zel on $n packages without content ..."
    peaks[$n]=$(zel_peak_kib "$(make_catalog empty "$n")")
  done

  echo
  echo "Catalog of $count typical packages on $cores cores, medians of $rounds rounds (load average" \
    "$load_before before, $load_after after)"
  local row='%-36s %10s %12s %16s\n'
  printf "$row" run seconds packages/s "CPU ms/package"
  printf "$row" "zel convert --jobs 1" "$(seconds "$one")" "$(rate "$count" "$one")" \
    "$(per_package "$one_cpu")"
  printf "$row" "zel convert --jobs $cores" "$(seconds "$all")" "$(rate "$count" "$all")" \
    "$(per_package "$all_cpu")"
  printf "$row" "$cores ZEL runs, one temporary folder" "$(seconds "$shared")" "$(rate "$count" "$shared")" ""
  awk -v one="$one" -v all="$all" -v cores="$cores" -v c1="$one_cpu" -v cn="$all_cpu" 'BEGIN {
    printf "--jobs %d is %.1f times --jobs 1: %.2f of cores times (target: at least 0.85)\n",
      cores, one / all, one / all / cores
    printf "CPU time per package with --jobs %d is %.2f times that with --jobs 1 (the cost of" \
      " running side by side, whatever the load)\n", cores, cn / c1 }'
  echo
  echo "Peak resident memory of zel itself (target: flat in the number of packages)"
  printf '%-10s %12s\n' packages zel
  for n in 100 1000 10000; do printf '%-10s %12s\n' "$n" "$(mib "${peaks[$n]}")"; done
  if [[ -n ${ZEL_BENCH_VERDICTS:-} ]]; then
    local share
    share=$(awk -v one="$one" -v all="$all" -v cores="$cores" 'BEGIN { printf "%.2f", one / all / cores }')
    verdict_line "catalog of $count: --jobs $cores at $share of cores x the one-job rate, at least 0.85" \
      "$share >= 0.85"
    verdict_line "catalog: zel's peak memory flat ($(mib "${peaks[100]}") on 100 packages, $(mib "${peaks[10000]}") on 10,000)" \
      "${peaks[10000]} <= 1.2 * ${peaks[100]} + 1024"
  fi
  echo
  hosts_bench "$(make_catalog typical 200)"
}

verdict_line() {
  if awk "BEGIN { exit !($2) }"; then echo "  met     $1"; else echo "  MISSED  $1"; fi >>"$ZEL_BENCH_VERDICTS"
}

catalog_bench
