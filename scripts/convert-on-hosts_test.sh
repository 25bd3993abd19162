#!/usr/bin/env bash
# Tests scripts/convert-on-hosts.sh against ssh servers that it starts on 127.0.0.1, each on a
# port of its own with keys made for the test (scripts/loopback-hosts.sh), and stops at the end:
# the outputs and report lines of the hosts equal those of a run on this machine, byte for byte,
# for packages of every kind of name, sent in batches of one zel convert each; a lost host's
# packages run on the other host; a host without zel is named and gets nothing, and with no host
# that has one nothing is sent; what the hosts print on standard error reaches the log; a package
# whose host vanished, whose output came back damaged or whose bytes changed on the way is named
# as lost; --resume converts exactly the packages that have no output yet, a package added after
# the stop among them; and a run stopped by SIGINT leaves no folder on the hosts and prints the
# command that resumes it, which does. No run leaves a folder on a host.
#
# Usage: scripts/convert-on-hosts_test.sh ZEL_PROGRAM   (exit 77: sshd cannot run here)
set -euo pipefail
zel=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
script=$top/scripts/convert-on-hosts.sh

skip() { echo "SKIP: $*"; exit 77; }
for tool in /usr/sbin/sshd ssh ssh-keygen parallel rsync perl python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
if [[ $(id -u) -eq 0 ]]; then
  mkdir -p /run/sshd  # sshd's privilege separation folder, missing where sshd never ran
elif [[ ! -d /run/sshd ]]; then
  skip "sshd needs /run/sshd, which only root can make"
fi

source "$top/scripts/loopback-hosts.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-hosts-test.XXXXXX")
# The folder of the hosts' work folders: the servers are this machine, so what the runs leave on
# the hosts is seen here.
host_dir=$work/host-dir
stopping=""
cleanup() {
  # A run that a failed check left behind is stopped as a stop ends it.
  [[ -n $stopping ]] && kill -TERM -- "-$stopping" 2>/dev/null
  [[ -n ${ZEL_KEEP_TEST:-} ]] && cp -r "$work" /tmp/zel-hosts-kept
  loopback_hosts_stop
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; }

loopback_hosts_init "$work/ssh" || skip "ssh-keygen fails"
# zel on the hosts is "$ZEL_TEST_BIN/zel": zel-host-bare's folder holds none.
mkdir -p "$work/bin" "$work/bare"
ln -s "$zel" "$work/bin/zel"
for name in zel-host-1 zel-host-2; do
  loopback_host_start "$name" "ZEL_TEST_BIN=$work/bin" ||
    skip "sshd does not start on 127.0.0.1 (see $work/ssh/sshd_$name.log)"
done
loopback_host_start zel-host-bare "ZEL_TEST_BIN=$work/bare" || skip "sshd does not start"
# A host that was there and is lost: its server is stopped before any package goes to it.
loopback_host_start zel-host-lost || skip "sshd does not start"
kill "$loopback_started"
wait "$loopback_started" 2>/dev/null || true
$PARALLEL_SSH zel-host-1 true || skip "ssh to the test server fails: $(cat "$work"/ssh/sshd_*.log)"
on_host_zel='"$ZEL_TEST_BIN"/zel'

# The hosts file of the named hosts, four jobs each; ssh finds them in the test's configuration.
hosts() {
  local file=$work/hosts-$(IFS=-; echo "$*")
  printf '4/%s\n' "$@" >"$file"
  echo "$file"
}

python3 "$top/bench/make_catalog.py" "$work/catalog" mixed 8
total=$(find "$work/catalog" -name '*.zip' | wc -l)
TMPDIR=$work "$zel" convert "$work/catalog" --output-dir "$work/local" --quiet || true

# The report of a run on hosts, compared with the one made here: the same packages with the
# same results, this machine's paths, and outputs of the same bytes.
same_as_local() {
  python3 - "$work/local" "$1" <<'EOF'
import hashlib, json, sys, zipfile
from pathlib import Path
local, hosts = Path(sys.argv[1]), Path(sys.argv[2])
def lines(folder):
    text = (folder / "zel-report.jsonl").read_text()
    return {l["input"]: l for l in map(json.loads, text.splitlines())}
mine, theirs = lines(local), lines(hosts)
assert sorted(mine) == sorted(theirs), f"packages differ: {sorted(set(mine) ^ set(theirs))}"
for package, line in theirs.items():
    for field in ("schema", "command", "input_sha256", "output_sha256", "result", "id", "key",
                  "text", "model", "errors", "warnings", "findings"):
        assert line[field] == mine[package][field], (package, field, line[field])
    if line["result"] == "converted":
        output = Path(line["output"])
        assert output.parent == hosts, output
        assert output.read_bytes() == Path(mine[package]["output"]).read_bytes(), output
        assert hashlib.sha256(output.read_bytes()).hexdigest() == line["output_sha256"], output
    else:
        assert line["output"] is None and not (hosts / (Path(package).stem + "-qtheme.zip")).exists()
EOF
}

# Every folder that the runs made on the hosts is gone.
hosts_are_clear() { [[ ! -e $host_dir ]] || [[ -z $(ls -A "$host_dir") ]]; }

# Runs the script with the hosts file HOSTS and the arguments after (the hosts' work folders in
# $host_dir), its output in $work/NAME.out and shown, its exit code in $status.
on_hosts() {
  local name=$1 hosts_file=$2
  shift 2
  set +e
  "$script" --hosts "$hosts_file" --host-dir "$host_dir" "$@" >"$work/$name.out" 2>&1
  status=$?
  set -e
  cat "$work/$name.out"
  hosts_are_clear || fail "$name left on the hosts: $(find "$host_dir" | head)"
}
both=$(hosts zel-host-1 zel-host-2)

converted=$(grep -c '"result":"converted"' "$work/local/zel-report.jsonl")
summary="$converted of $total converted, $((total - converted)) failed"

echo "== two hosts, in batches"
on_hosts two "$both" --zel "$zel" --batch 3 --jobs 2 "$work/catalog" "$work/two"
check "exit 1 for the broken packages" test $status -eq 1
check "the summary" grep -q "^$summary.*, 0 lost$" "$work/two.out"
check "the outputs and report of the hosts" same_as_local "$work/two"
for name in zel-host-1 zel-host-2; do
  check "$name converted packages" awk -v host="$name" -F'\t' '$2 == host { found = 1 } END { exit !found }' "$work/two/zel-hosts.joblog"
done
# Batches of 3: one zel convert on a host for each, every package of the catalog in one of them.
check "one job for each batch of three" test "$(($(wc -l <"$work/two/zel-hosts.joblog") - 1))" -eq $(((total + 2) / 3))
check "each batch converts with --jobs 2 into a folder" \
  awk -F'\t' 'NR > 1 && $9 !~ /zel convert "\$b" --jobs 2 --output-dir o / { exit 1 }' "$work/two/zel-hosts.joblog"
check "the batches hold every package once" python3 -c '
import collections, sys
rows = open(sys.argv[1], "rb").read().split(b"\0")[:-1]
batches = collections.Counter(row.split(b"\t", 1)[0] for row in rows)
assert len(rows) == int(sys.argv[2]) and len(set(rows)) == len(rows), rows
assert sorted(batches.values()) == sorted([3] * (len(rows) // 3) + [len(rows) % 3] * (len(rows) % 3 > 0)), batches' \
  "$work/two/zel-hosts.packages" "$total"

echo "== a lost host"
on_hosts lost "$(hosts zel-host-lost zel-host-1)" --zel "$zel" "$work/catalog" "$work/lost"
check "the lost host's packages ran on the other host" grep -q "^$summary.*, 0 lost$" "$work/lost.out"
check "the lost host is named" grep -q '^convert-on-hosts: zel-host-lost cannot be reached' "$work/lost.out"
check "and got nothing" awk -F'\t' 'NR > 1 && $2 == "zel-host-lost" { exit 1 }' "$work/lost/zel-hosts.joblog"
check "the outputs and report" same_as_local "$work/lost"

echo "== a host without zel"
on_hosts bare "$(hosts zel-host-bare zel-host-1)" --zel "$on_host_zel" "$work/catalog" "$work/bare"
check "the other host converts everything" grep -q "^$summary.*, 0 lost$" "$work/bare.out"
check "the host is named with what its shell said" \
  grep -q "^convert-on-hosts: zel-host-bare cannot run \"\$ZEL_TEST_BIN\"/zel: .*$work/bare/zel: No such file or directory" "$work/bare.out"
check "and so in the log" grep -q 'zel-host-bare cannot run' "$work/bare/zel-hosts.log"
check "and got nothing" awk -F'\t' 'NR > 1 && $2 == "zel-host-bare" { exit 1 }' "$work/bare/zel-hosts.joblog"
check "the outputs and report" same_as_local "$work/bare"

echo "== resumed after no host had zel"
on_hosts resumed "$both" --zel "$work/missing/zel" "$work/catalog" "$work/resumed"
check "nothing converted, exit 1" test $status -eq 1
for name in zel-host-1 zel-host-2; do
  check "$name is named" grep -q "^convert-on-hosts: $name cannot run $work/missing/zel: .*No such file or directory" "$work/resumed.out"
done
check "the run stops before sending" grep -qx "convert-on-hosts: no host can run $work/missing/zel; nothing was sent" "$work/resumed.out"
check "nothing was sent" test ! -s "$work/resumed/zel-hosts.packages"
check "every package lost" grep -q "^0 of $total converted, 0 failed, $total lost$" "$work/resumed.out"
on_hosts resumed "$both" --resume --zel "$zel" "$work/catalog" "$work/resumed"
check "the resumed run ends every package" grep -q "^$summary.*, 0 lost$" "$work/resumed.out"
check "the outputs and report" same_as_local "$work/resumed"
cp "$work/resumed/zel-report.jsonl" "$work/report-before"
on_hosts resumed "$both" --resume --zel "$zel" "$work/catalog" "$work/resumed"
check "a second resume runs nothing" cmp -s "$work/report-before" "$work/resumed/zel-report.jsonl"
check "and still counts every package" grep -q "^$summary.*, 0 lost$" "$work/resumed.out"

# zel on a host that misbehaves for some packages, told apart by their names: it records every
# package it is given in $work/given (NUL-separated, as found in the batch's folder) and says on
# standard error how many it got; it vanishes without a word on "lost on host" (and on "later"
# while $work/lose-later exists), changes the package it received on "altered in transit",
# damages the output it wrote on "garbled", and waits to be stopped on "stall" while
# $work/stall-now exists, after making $work/stalled.
faulty=$work/zel-faulty
cat >"$faulty" <<EOF
#!/usr/bin/env bash
[[ \$* == --version ]] && exec "$zel" --version
batch=\$2 outputs=\$6
[[ \$1 == convert && \$5 == --output-dir ]] || { echo "zel-faulty: \$*" >&2; exit 2; }
has() { [[ -n \$(find "\$batch" -type f -name "\$1" -print -quit) ]]; }
(cd "\$batch" && find . -type f -iname '*.zip' -print0) >>"$work/given"
echo "zel-faulty: given \$(find "\$batch" -type f | wc -l) packages" >&2
if has '*lost on host*' || { [[ -e "$work/lose-later" ]] && has '*later*'; }; then exit 1; fi
if has '*stall*' && [[ -e "$work/stall-now" ]]; then touch "$work/stalled"; exec sleep 120; fi
has '*altered in transit*' &&
  find "\$batch" -type f -name '*altered in transit*' -exec sh -c 'printf x >>"\$1"' sh {} \;
"$zel" "\$@"
status=\$?
has '*garbled*' && for output in "\$outputs"/*-qtheme.zip; do printf x >>"\$output"; done
exit \$status
EOF
chmod +x "$faulty"

# Copies of a package that converts into the folder given, under the names given (bytes, as
# Python writes them) with the ending given.
good=$(python3 -c '
import json, sys
print(next(l["input"] for l in map(json.loads, open(sys.argv[1])) if l["result"] == "converted"))' \
  "$work/local/zel-report.jsonl")
copies() {
  python3 - "$good" "$@" <<'EOF'
import ast, os, shutil, sys
source, folder, ending = sys.argv[1], os.fsencode(sys.argv[2]), os.fsencode(sys.argv[3])
for name in sys.argv[4:]:
    path = os.path.join(folder, ast.literal_eval(name) + ending)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copyfile(source, path)
EOF
}

# Checks a run on hosts against zel's own conversion of the same folder, name by name: the
# report has one line for each package, with this machine's paths, that gives zel's result; a
# converted package's output is there under zel's name for it, with zel's bytes and the digest
# of the line, and a failed one has none; each package sent went in one batch, and the job log
# has a row for each batch.
same_outputs_as_zel() {
  python3 - "$1" "$2" "$3" <<'EOF'
import hashlib, json, os, sys
catalog, local, hosts = (os.fsencode(a) for a in sys.argv[1:])
def output_name(name):
    stem = name if name.lower() == b".zip" else name[:-4]
    return stem + b"-qtheme.zip"
text = lambda path: path.decode("utf-8", "replace")
packages = [os.path.join(top, name) for top, _, names in os.walk(catalog) for name in names]
def report(folder):
    return [json.loads(line) for line in open(os.path.join(folder, b"zel-report.jsonl"), "rb")]
lines, mine = report(hosts), {line["input"]: line for line in report(local)}
assert len(lines) == len(packages), f"{len(lines)} report lines for {len(packages)} packages"
by_input = {line["input"]: line for line in lines}
for package in packages:
    name = output_name(os.path.basename(package))
    output = os.path.join(hosts, name)
    line = by_input.get(text(package))
    assert line, f"no report line for {package!r}"
    for field in ("input_sha256", "output_sha256", "result", "id", "key", "text"):
        assert line[field] == mine[text(package)][field], (package, field, line[field])
    if line["result"] != "converted":
        assert line["output"] is None and not os.path.exists(output), package
        continue
    assert line["output"] == text(output), (package, line["output"])
    if "output_hex" in line or "input_hex" in line:
        assert bytes.fromhex(line["input_hex"]) == package, package
        assert bytes.fromhex(line["output_hex"]) == output, package
    data = open(output, "rb").read()
    assert hashlib.sha256(data).hexdigest() == line["output_sha256"], package
    assert data == open(os.path.join(local, name), "rb").read(), f"{package!r}: other bytes"
rows = open(os.path.join(hosts, b"zel-hosts.packages"), "rb").read().split(b"\0")[:-1]
sent = [row.split(b"\t", 1)[1].replace(b"/./", b"/", 1) for row in rows]
batches = {row.split(b"\t", 1)[0] for row in rows}
assert len(set(sent)) == len(sent) and set(sent) <= set(packages), "the packages sent"
log = open(os.path.join(hosts, b"zel-hosts.joblog"), "rb").read().split(b"\n")
assert log[-1] == b"" and len(log) == len(batches) + 2, f"job log of {len(log) - 2} rows"
assert all(len(row.split(b"\t")) == 9 for row in log[:-1]), "a job log row split"
EOF
}

echo "== names of every kind, and every spelling of .zip"
names=("b'a space'" "b'quote\\'single'" "b'quote\"double'" "b'dollar\$HOME\$(id)'"
  "b'back\`id\`tick'" "b'semi;colon'" "b'star*'" "b'braces{}'" "b'percent%'" "b'amp&'"
  "b'back\\\\slash dir/in it'" "b'tab\\there'" "b'new\\nline'"
  "b'\\xc3\\xbcn\\xc3\\xafc\\xc3\\xb6d\\xc3\\xa9 \\xe6\\x97\\xa5\\xe6\\x9c\\xac'" "b'latin\\xe9'"
  "b'-leading dash'" "b' leading space'" "b'{#}{%}{1}{.}{/}{= \$_ =}'" "b'[ab]?'"
  "b\"sub 'dir'/in;side\"" "b'UPPER'" "b'Mixed'" "b'.'" "b''")
copies "$work/names" .zip "${names[@]}"
mv "$work/names/UPPER.zip" "$work/names/UPPER.ZIP"
mv "$work/names/Mixed.zip" "$work/names/Mixed.Zip"
named=$(find "$work/names" -type f -print0 | tr -cd '\0' | wc -c)
check "the name table is on disk" test "$named" -eq ${#names[@]}
TMPDIR=$work "$zel" convert "$work/names" --output-dir "$work/names-local" --quiet ||
  fail "zel converts the names here"
check "zel takes every spelling" test "$(grep -c '"result":"converted"' "$work/names-local/zel-report.jsonl")" -eq "$named"
on_hosts names "$both" --zel "$zel" "$work/names" "$work/names-out"
check "exit 0 when every name converted" test $status -eq 0
check "the summary" grep -qx "$named of $named converted, 0 failed, 0 lost" "$work/names.out"
check "every name's output and report line" \
  same_outputs_as_zel "$work/names" "$work/names-local" "$work/names-out"
check "every name was sent" \
  test "$(tr -cd '\0' <"$work/names-out/zel-hosts.packages" | wc -c)" -eq "$named"
check "in batches of more than one" \
  test "$(($(wc -l <"$work/names-out/zel-hosts.joblog") - 1))" -lt "$named"
check "no batch or return is left behind" \
  test ! -e "$work/names-out/.zel-hosts-returns" -a ! -e "$work/names-out/.zel-hosts-batches"

echo "== packages whose outputs would share a name"
copies "$work/clash" "" "b'one/same.zip'" "b'two/SAME.ZIP'" "b'three/new\\nline.zip'" \
  "b'four/new\\nline.zip'"
on_hosts clash "$(hosts zel-host-1)" --zel "$zel" "$work/clash" "$work/clash-out"
check "exit 2" test $status -eq 2
check "the clash is said" grep -qx \
  "convert-on-hosts: packages of the same name would write the same output:" "$work/clash.out"
for line in "  $work/clash/one/same.zip" "  $work/clash/two/SAME.ZIP" \
  "  \$'$work/clash/three/new\\nline.zip'" "  \$'$work/clash/four/new\\nline.zip'"; do
  check "the clash names: $line" grep -qxF "$line" "$work/clash.out"
done
check "before anything runs" test ! -e "$work/clash-out/zel-report.jsonl"

echo "== a name that zel gives its own answer for"
# zel takes a backslash in the name of its output for a folder separator: what it says here,
# the hosts say too, and nothing is lost.
copies "$work/backslash" "" "b'back\\\\slash.zip'"
TMPDIR=$work "$zel" convert "$work/backslash" --output-dir "$work/backslash-local" --quiet || true
on_hosts backslash "$both" --zel "$zel" "$work/backslash" "$work/backslash-out"
check "zel's result for it" \
  same_outputs_as_zel "$work/backslash" "$work/backslash-local" "$work/backslash-out"
check "nothing lost" grep -qE '^[01] of 1 converted, [01] failed.*, 0 lost$' "$work/backslash.out"
converted_here=$(grep -c '"result":"converted"' "$work/backslash-local/zel-report.jsonl" || true)
check "exit 0 only when it converted" test $((status == 0)) -eq "$converted_here"

echo "== packages that fail or are lost"
copies "$work/faults" "" "b'good one.zip'" "b'lost on host.zip'" "b'garbled; output.zip'" \
  "b'altered in transit.zip'" "b'damaged\\tzip.zip'"
head -c 1000 "$good" >"$work/faults/damaged"$'\t'"zip.zip"
on_hosts faults "$both" --zel "$faulty" --batch 1 "$work/faults" "$work/faults-out"
check "exit 1" test $status -eq 1
check "the summary" \
  grep -qE '^1 of 5 converted, 1 failed \(by key: ZEL_MSG_[A-Za-z_]+:1\), 3 lost$' "$work/faults.out"
for name in 'lost on host' 'garbled; output' 'altered in transit'; do
  check "$name is named as lost" grep -qxF "lost: $work/faults/$name.zip" "$work/faults.out"
done
check "the good one's output" test -f "$work/faults-out/good one-qtheme.zip"
check "no output for the others" \
  test "$(find "$work/faults-out" -name "*-qtheme.zip" | wc -l)" -eq 1
check "the damaged one failed" python3 -c '
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
results = sorted((l["input"].rsplit("/", 1)[1], l["result"]) for l in lines)
assert results == [("damaged\tzip.zip", "failed"), ("good one.zip", "converted")], results' \
  "$work/faults-out/zel-report.jsonl"
check "the damaged return is said" grep -q \
  'garbled; output.zip is lost: its output came back damaged' "$work/faults-out/zel-hosts.log"
check "the altered send is said" grep -q \
  'altered in transit.zip is lost: its host converted other bytes' "$work/faults-out/zel-hosts.log"
check "what zel said on the hosts is in the log" \
  grep -q '[[:space:]]zel-faulty: given 1 packages$' "$work/faults-out/zel-hosts.log"

echo "== resumed by package"
copies "$work/grow" "" "b'first.zip'" "b'second\\tlater.zip'" "b'third\\nlater.zip'" \
  "b'fourth.zip'" "b'fifth \$(later).zip'"
touch "$work/lose-later"
on_hosts grow "$both" --zel "$faulty" --batch 1 "$work/grow" "$work/grow-out"
rm "$work/lose-later"
check "the first run loses the later ones" \
  grep -qx "2 of 5 converted, 0 failed, 3 lost" "$work/grow.out"
check "and exits 1" test $status -eq 1
# A package added after the stop, an output that went missing since, and a package kept.
copies "$work/grow" "" "b'added\\tafter \"the\" stop.zip'"
rm "$work/grow-out/first-qtheme.zip"
grep -F '/fourth.zip"' "$work/grow-out/zel-report.jsonl" >"$work/kept-line"
kept_file=$(stat -c '%i %Y' "$work/grow-out/fourth-qtheme.zip")
: >"$work/given"
on_hosts grow "$both" --zel "$faulty" --batch 1 --resume "$work/grow" "$work/grow-out"
check "the resume exits 0" test $status -eq 0
check "the resume ends every package" grep -qx "6 of 6 converted, 0 failed, 0 lost" "$work/grow.out"
check "the resume converts exactly the missing packages" python3 -c '
import sys
given = sorted(open(sys.argv[1], "rb").read().split(b"\0")[:-1])
want = sorted([b"./first.zip", b"./second\tlater.zip", b"./third\nlater.zip",
               b"./fifth $(later).zip", b"./added\tafter \"the\" stop.zip"])
assert given == want, given' "$work/given"
check "a kept output is not written again" \
  test "$(stat -c '%i %Y' "$work/grow-out/fourth-qtheme.zip")" == "$kept_file"
check "and its report line is kept" grep -qxF -f "$work/kept-line" "$work/grow-out/zel-report.jsonl"
TMPDIR=$work "$zel" convert "$work/grow" --output-dir "$work/grow-local" --quiet ||
  fail "zel converts the grown folder here"
check "every output and report line" \
  same_outputs_as_zel "$work/grow" "$work/grow-local" "$work/grow-out"
: >"$work/given"
cp "$work/grow-out/zel-report.jsonl" "$work/report-before"
on_hosts grow "$both" --zel "$faulty" --resume "$work/grow" "$work/grow-out"
check "a resume with nothing left exits 0" test $status -eq 0
check "and converts nothing" test ! -s "$work/given"
check "and keeps the report" cmp -s "$work/report-before" "$work/grow-out/zel-report.jsonl"
check "and counts every package" grep -qx "6 of 6 converted, 0 failed, 0 lost" "$work/grow.out"

echo "== stopped by SIGINT, and resumed as the stop says"
copies "$work/stop" "" "b'one.zip'" "b'two.zip'" "b'stall here.zip'" "b'it\\'s \$(four).zip'" \
  "b'five.zip'" "b'six.zip'"
touch "$work/stall-now"
rm -f "$work/stalled"
# The run is a job of its own, as in a terminal, whose process group gets the signal as Ctrl-C
# gives it (without job control, a job started with & ignores SIGINT).
set -m
"$script" --hosts "$both" --host-dir "$host_dir" --zel "$faulty" --jobs 1 --batch 2 \
  "$work/stop" "$work/stop-out" >"$work/stop.out" 2>&1 &
stopping=$!
set +m
for _ in $(seq 600); do [[ -e $work/stalled ]] && break; sleep 0.1; done
check "a batch stalls on a host" test -e "$work/stalled"
check "while its folder is on the host" test -n "$(ls -A "$host_dir")"
kill -INT -- "-$stopping"
set +e
wait "$stopping"
status=$?
set -e
stopping=""
cat "$work/stop.out"
check "the stopped run exits 1" test $status -eq 1
check "it says that it stopped" grep -q '^convert-on-hosts: stopped by SIGINT' "$work/stop.out"
check "its folders on the hosts are gone" hosts_are_clear
check "the stalled package is lost" grep -qxF "lost: $work/stop/stall here.zip" "$work/stop.out"
again=$(sed -n 's/^lost packages run again with: //p' "$work/stop.out")
check "the resume command is printed" test -n "$again"
for option in "--resume" "--hosts $both" "--host-dir $host_dir" "--zel $faulty" "--jobs 1" "--batch 2"; do
  check "the resume command carries $option" \
    python3 -c 'import shlex, sys; words = shlex.split(sys.argv[1]); option = sys.argv[2].split(" ", 1)
assert option[0] in words and (len(option) == 1 or words[words.index(option[0]) + 1] == option[1]), words' \
    "$again" "$option"
done
rm "$work/stall-now"
set +e
env -u PARALLEL_SSH bash -c "$again" >"$work/stop.out" 2>&1
status=$?
set -e
cat "$work/stop.out"
check "the printed command resumes the run" test $status -eq 0
check "and ends every package" grep -qx "6 of 6 converted, 0 failed, 0 lost" "$work/stop.out"
check "leaving nothing on the hosts" hosts_are_clear
TMPDIR=$work "$zel" convert "$work/stop" --output-dir "$work/stop-local" --quiet ||
  fail "zel converts the stopped folder here"
check "every output and report line" \
  same_outputs_as_zel "$work/stop" "$work/stop-local" "$work/stop-out"

echo "convert-on-hosts: all checks passed"
