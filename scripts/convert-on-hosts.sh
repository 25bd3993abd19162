#!/usr/bin/env bash
# Converts every package under a folder on the hosts of an ssh login file, through GNU parallel:
# each package is copied to a host, converted there by zel, and its output and its report line
# come back. A package whose host was lost runs again on another host, or with --resume later.
#
# Usage: scripts/convert-on-hosts.sh --hosts FILE [--zel COMMAND] [--resume] IN_DIR OUT_DIR
#   --hosts FILE    the hosts, one a line, as `parallel --sshloginfile` reads them:
#                   [JOBS/][USER@]HOST, with ports and keys in ~/.ssh/config (or in the file
#                   that PARALLEL_SSH="ssh -F FILE" names); a line holds no spaces
#   --zel COMMAND   zel on the hosts (default: zel, as the Debian package installs it)
#   --resume        go on after a stop: packages that ended are kept, lost ones run again
#
# Each host needs zel (the .deb, or the runnable tree with --zel PATH/zel) and rsync; this machine
# needs GNU parallel, ssh and rsync. Results: OUT_DIR/<name>-qtheme.zip for each converted package,
# OUT_DIR/zel-report.jsonl (one line per package, as `zel convert --output-dir` writes it, with
# this machine's paths), OUT_DIR/zel-hosts.joblog and OUT_DIR/zel-hosts.log (what the hosts said).
# Exit code: 0 when every package converted, 1 when some failed or were lost, 2 on a usage error.
set -euo pipefail

usage() {
  sed -n '6,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

hosts="" zel="zel" resume=0 positional=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --hosts) [[ $# -ge 2 ]] || usage; hosts=$2; shift ;;
    --zel) [[ $# -ge 2 ]] || usage; zel=$2; shift ;;
    --resume) resume=1 ;;
    -h | --help) usage ;;
    -*) echo "convert-on-hosts: unknown option: $1" >&2; usage ;;
    *) positional+=("$1") ;;
  esac
  shift
done
[[ -n $hosts && ${#positional[@]} -eq 2 ]] || usage
[[ -f $hosts ]] || { echo "convert-on-hosts: no hosts file \"$hosts\"" >&2; exit 2; }
# The job log names each job's host in one word; a host with spaces would make it unreadable.
if grep -Ev '^[[:space:]]*(#|$)' "$hosts" | grep -q '[[:space:]]'; then
  echo "convert-on-hosts: a line of \"$hosts\" holds spaces; put ssh options in ~/.ssh/config" >&2
  exit 2
fi
[[ -d ${positional[0]} ]] || { echo "convert-on-hosts: no folder \"${positional[0]}\"" >&2; exit 2; }
command -v parallel >/dev/null || { echo "convert-on-hosts: GNU parallel is not installed" >&2; exit 2; }

in_dir=$(cd "${positional[0]}" && pwd -P)
mkdir -p "${positional[1]}"
out_dir=$(cd "${positional[1]}" && pwd -P)
hosts=$(cd "$(dirname "$hosts")" && pwd -P)/$(basename "$hosts")
report=$out_dir/zel-report.jsonl
joblog=$out_dir/zel-hosts.joblog
log=$out_dir/zel-hosts.log

# The packages in a fixed order (the job log knows jobs by their number), each written as
# IN_DIR/./RELATIVE so that a host receives it under its relative path. Outputs of an earlier
# run inside IN_DIR are not packages.
list=$out_dir/zel-hosts.packages
(cd "$in_dir" && find . -name '*.zip' -type f -print0) | LC_ALL=C sort -z |
  while IFS= read -r -d '' relative; do
    path=$in_dir/${relative#./}
    [[ $path == "$out_dir"/* ]] && continue
    printf '%s/./%s\0' "$in_dir" "${relative#./}"
  done >"$list"
total=$(tr -cd '\0' <"$list" | wc -c)
[[ $total -gt 0 ]] || { echo "convert-on-hosts: no \"*.zip\" under $in_dir" >&2; exit 2; }

# Two packages of one name would write one output: said before anything runs.
clashes=$(tr '\0' '\n' <"$list" | sed 's|.*/||; s|\.zip$||' | LC_ALL=C sort | uniq -d)
if [[ -n $clashes ]]; then
  echo "convert-on-hosts: packages of the same name would write the same output:" >&2
  while IFS= read -r name; do
    tr '\0' '\n' <"$list" | awk -v n="$name.zip" '{ f = $0; sub(/.*\//, "", f) } f == n' | sed 's|/\./|/|; s/^/  /' >&2
  done <<<"$clashes"
  exit 2
fi

resume_options=()
if [[ $resume == 1 ]]; then
  resume_options=(--resume-failed)
else
  rm -f "$report" "$joblog" "$log"
fi
touch "$report"

# On the host, in a work folder of its own: the package is converted into that folder and its
# report line printed; the job fails only when no report line came (a lost host, a missing zel),
# so that --resume-failed runs again exactly the packages that never ended.
remote="$zel convert {= s:.*/\./:./: =} --output-dir . --json 2>/dev/null | grep '^{'"

# Each report line comes back tagged with its package; the paths in it become this machine's.
relocate='
  use JSON::PP;
  my $json = JSON::PP->new->allow_nonref;
  my $out_dir = shift @ARGV;
  $| = 1;
  while (my $line = <STDIN>) {
    chomp $line;
    my ($package, $entry) = split /\t/, $line, 2;
    next unless defined $entry && $entry =~ /^\{/;
    (my $local = $package) =~ s{/\./}{/};
    (my $name = $package) =~ s{.*/}{};
    $name =~ s{\.zip$}{};
    my $input = $json->encode($local);
    my $output = $json->encode("$out_dir/$name-qtheme.zip");
    $entry =~ s{"input":"(?:[^"\\]|\\.)*"}{"input":$input};
    $entry =~ s{"output":"(?:[^"\\]|\\.)*"}{"output":$output};
    print "$entry\n";
  }'

status=0
parallel --will-cite -0 --arg-file "$list" --sshloginfile "$hosts" --joblog "$joblog" \
  "${resume_options[@]}" --retries 3 --workdir ... --cleanup \
  --transferfile {} --return "$out_dir/./{/.}-qtheme.zip" --tagstring {} "$remote" \
  2>>"$log" | perl -e "$relocate" "$out_dir" >>"$report" || status=$?

# What the report says, package by package (the last line of a package counts).
summary=$(perl -MJSON::PP -ne '
    my $e = eval { decode_json($_) } or next;
    $result{$e->{input}} = $e->{result}; $id{$e->{input}} = $e->{id};
    END {
      my ($converted, %failed) = (0);
      for (keys %result) { $result{$_} eq "converted" ? $converted++ : $failed{$id{$_}}++ }
      my $failed = 0; $failed += $_ for values %failed;
      print "$converted $failed ", join(" ", map { "$_:$failed{$_}" } sort { $a <=> $b } keys %failed), "\n";
    }' "$report")
read -r converted failed by_id <<<"$summary"
lost=$((total - converted - failed))
echo "$converted of $total converted, $failed failed${by_id:+ (by id: $by_id)}, $lost lost"
[[ $lost -gt 0 ]] && echo "lost packages run again with: $0 --resume --hosts ${hosts@Q} ${in_dir@Q} ${out_dir@Q}" >&2
[[ $lost -gt 0 && -s $log ]] && { echo "the hosts said (from $log):" >&2; tail -n 5 "$log" >&2; }
[[ $converted -eq $total && $status -eq 0 ]]
