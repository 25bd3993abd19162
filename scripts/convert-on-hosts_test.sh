#!/usr/bin/env bash
# Tests scripts/convert-on-hosts.sh against two ssh servers that it starts on 127.0.0.1, each on
# a port of its own with keys made for the test, and stops at the end: the outputs and report
# lines of the hosts equal those of a run on this machine, for packages of every kind of name; a
# lost host's packages run on the other host; a package whose host vanished, whose output came
# back damaged or whose bytes changed on the way is named as lost; and --resume converts exactly
# the packages that have no output yet, a package added after the stop among them.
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

work=$(mktemp -d "${TMPDIR:-/tmp}/zel-hosts-test.XXXXXX")
servers=()
cleanup() {
  [[ -n ${ZEL_KEEP_TEST:-} ]] && cp -r "$work" /tmp/zel-hosts-kept
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; }

ssh-keygen -q -t ed25519 -N '' -C zel-test-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C zel-test-client -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
: >"$work/known_hosts"
: >"$work/ssh_config"

# Starts an sshd on a free port of 127.0.0.1, adds the host NAME to the ssh configuration and
# leaves the server's process id in $started.
start_server() {
  local name=$1 port pid
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 30000))
    cat >"$work/sshd_$name.conf" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PidFile none
UsePAM no
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
PrintMotd no
PrintLastLog no
UseDNS no
MaxStartups 64
MaxSessions 64
LogLevel ERROR
EOF
    /usr/sbin/sshd -D -e -f "$work/sshd_$name.conf" </dev/null >/dev/null 2>>"$work/sshd_$name.log" &
    pid=$!
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        servers+=("$pid")
        echo "[127.0.0.1]:$port $(cut -d' ' -f1-2 "$work/host_key.pub")" >>"$work/known_hosts"
        cat >>"$work/ssh_config" <<EOF
Host $name
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $work/client_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking yes
  UserKnownHostsFile $work/known_hosts
  ConnectTimeout 5
  LogLevel ERROR
EOF
        started=$pid
        return
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
  skip "sshd does not start on 127.0.0.1 (see $work/sshd_$name.log)"
}

start_server zel-host-1
start_server zel-host-2
# A host that was there and is lost: its server is stopped before any package goes to it.
start_server zel-host-lost
kill "$started"
wait "$started" 2>/dev/null || true
ssh -F "$work/ssh_config" zel-host-1 true || skip "ssh to the test server fails: $(cat "$work"/sshd_*.log)"

# The hosts file of the named hosts, four jobs each; ssh finds them in the test's configuration.
hosts() {
  local file=$work/hosts-$(IFS=-; echo "$*")
  printf '4/%s\n' "$@" >"$file"
  echo "$file"
}
export PARALLEL_SSH="ssh -F $work/ssh_config"

python3 "$top/bench/make_catalog.py" "$work/catalog" mixed 8
total=$(find "$work/catalog" -name '*.zip' | wc -l)
TMPDIR=$work "$zel" convert "$work/catalog" --output-dir "$work/local" --quiet || true

# The report of a run on hosts, compared with the one made here: the same packages with the
# same results, this machine's paths, and outputs that hold the same entries.
same_as_local() {
  python3 - "$work/local" "$1" <<'EOF'
import hashlib, json, sys, zipfile
from pathlib import Path
local, hosts = Path(sys.argv[1]), Path(sys.argv[2])
def lines(folder):
    text = (folder / "zel-report.jsonl").read_text()
    return {l["input"]: l for l in map(json.loads, text.splitlines())}
def entries(path):
    with zipfile.ZipFile(path) as z:
        return [(i.filename, z.read(i), i.compress_type, i.external_attr) for i in z.infolist()]
mine, theirs = lines(local), lines(hosts)
assert sorted(mine) == sorted(theirs), f"packages differ: {sorted(set(mine) ^ set(theirs))}"
for package, line in theirs.items():
    for field in ("input_sha256", "result", "id", "key", "text", "warnings"):
        assert line[field] == mine[package][field], (package, field, line[field])
    if line["result"] == "converted":
        output = Path(line["output"])
        assert output.parent == hosts, output
        assert hashlib.sha256(output.read_bytes()).hexdigest() == line["output_sha256"], output
        assert entries(output) == entries(mine[package]["output"]), output
    else:
        assert line["output"] is None and not (hosts / (Path(package).stem + "-qtheme.zip")).exists()
EOF
}

converted=$(grep -c '"result":"converted"' "$work/local/zel-report.jsonl")
summary="$converted of $total converted, $((total - converted)) failed"

echo "== two hosts"
set +e
"$script" --hosts "$(hosts zel-host-1 zel-host-2)" --zel "$zel" "$work/catalog" "$work/two" >"$work/two.out" 2>&1
status=$?
set -e
cat "$work/two.out"
check "exit 1 for the broken packages" test $status -eq 1
check "the summary" grep -q "^$summary.*, 0 lost$" "$work/two.out"
check "the outputs and report of the hosts" same_as_local "$work/two"
for name in zel-host-1 zel-host-2; do
  check "$name converted packages" awk -v host="$name" -F'\t' '$2 == host { found = 1 } END { exit !found }' "$work/two/zel-hosts.joblog"
done

echo "== a lost host"
set +e
"$script" --hosts "$(hosts zel-host-lost zel-host-1)" --zel "$zel" "$work/catalog" "$work/lost" >"$work/lost.out" 2>&1
set -e
cat "$work/lost.out"
check "the lost host's packages ran on the other host" grep -q "^$summary.*, 0 lost$" "$work/lost.out"
check "the outputs and report" same_as_local "$work/lost"

echo "== resumed after every host was lost"
set +e
"$script" --hosts "$(hosts zel-host-lost)" --zel "$zel" "$work/catalog" "$work/resumed" >"$work/resumed.out" 2>&1
status=$?
set -e
cat "$work/resumed.out"
check "nothing converted, exit 1" test $status -eq 1
check "every package lost" grep -q "^0 of $total converted, 0 failed, $total lost$" "$work/resumed.out"
"$script" --resume --hosts "$(hosts zel-host-1 zel-host-2)" --zel "$zel" "$work/catalog" "$work/resumed" >"$work/resumed.out" 2>&1 || true
cat "$work/resumed.out"
check "the resumed run ends every package" grep -q "^$summary.*, 0 lost$" "$work/resumed.out"
check "the outputs and report" same_as_local "$work/resumed"
cp "$work/resumed/zel-report.jsonl" "$work/report-before"
"$script" --resume --hosts "$(hosts zel-host-1 zel-host-2)" --zel "$zel" "$work/catalog" "$work/resumed" >"$work/resumed.out" 2>&1 || true
check "a second resume runs nothing" cmp -s "$work/report-before" "$work/resumed/zel-report.jsonl"
check "and still counts every package" grep -q "^$summary.*, 0 lost$" "$work/resumed.out"

# zel on a host that misbehaves for some packages, told apart by their names: it records every
# package it is given in $work/given (NUL-separated), vanishes without a word on "lost on host"
# (and on "later" while $work/lose-later exists), changes the package it received on "altered in
# transit", and damages the output it wrote on "garbled".
faulty=$work/zel-faulty
cat >"$faulty" <<EOF
#!/usr/bin/env bash
has() { [[ -n \$(find . -type f -name "\$1" -print -quit) ]]; }
find . -type f -iname '*.zip' -print0 >>"$work/given"
if has '*lost on host*' || { [[ -e "$work/lose-later" ]] && has '*later*'; }; then exit 1; fi
has '*altered in transit*' &&
  find . -type f -name '*altered in transit*' -exec sh -c 'printf x >>"\$1"' sh {} \;
"$zel" "\$@"
status=\$?
has '*garbled*' && for output in "\$4"/*-qtheme.zip; do printf x >>"\$output"; done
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
# converted package's output is there under zel's name for it, with the digest of the line and
# zel's entries, and a failed one has none; the job log and the list of packages stay readable.
same_outputs_as_zel() {
  python3 - "$1" "$2" "$3" <<'EOF'
import hashlib, json, os, sys, zipfile
catalog, local, hosts = (os.fsencode(a) for a in sys.argv[1:])
def output_name(name):
    stem = name if name.lower() == b".zip" else name[:-4]
    return stem + b"-qtheme.zip"
def entries(path):
    with zipfile.ZipFile(os.fsdecode(path)) as z:
        return [(i.filename, z.read(i), i.compress_type, i.external_attr) for i in z.infolist()]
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
    for field in ("input_sha256", "result", "id", "key", "text"):
        assert line[field] == mine[text(package)][field], (package, field, line[field])
    if line["result"] != "converted":
        assert line["output"] is None and not os.path.exists(output), package
        continue
    assert line["output"] == text(output), (package, line["output"])
    data = open(output, "rb").read()
    assert hashlib.sha256(data).hexdigest() == line["output_sha256"], package
    assert entries(output) == entries(os.path.join(local, name)), f"{package!r}: other entries"
sent = open(os.path.join(hosts, b"zel-hosts.packages"), "rb").read().split(b"\0")[:-1]
sent = [path.replace(b"/./", b"/", 1) for path in sent]
assert len(set(sent)) == len(sent) and set(sent) <= set(packages), "the packages sent"
log = open(os.path.join(hosts, b"zel-hosts.joblog"), "rb").read().split(b"\n")
assert log[-1] == b"" and len(log) == len(sent) + 2, f"job log of {len(log) - 2} rows"
assert all(len(row.split(b"\t")) == 9 for row in log[:-1]), "a job log row split"
EOF
}

# Runs the script with the hosts file HOSTS and the arguments after, its output in
# $work/NAME.out and shown, its exit code in $status.
on_hosts() {
  local name=$1 hosts_file=$2
  shift 2
  set +e
  "$script" --hosts "$hosts_file" "$@" >"$work/$name.out" 2>&1
  status=$?
  set -e
  cat "$work/$name.out"
}
both=$(hosts zel-host-1 zel-host-2)

echo "== names of every kind"
names=("b'a space'" "b'quote\\'single'" "b'quote\"double'" "b'dollar\$HOME\$(id)'"
  "b'back\`id\`tick'" "b'semi;colon'" "b'star*'" "b'braces{}'" "b'percent%'" "b'amp&'"
  "b'back\\\\slash dir/in it'" "b'tab\\there'" "b'new\\nline'"
  "b'\\xc3\\xbcn\\xc3\\xafc\\xc3\\xb6d\\xc3\\xa9 \\xe6\\x97\\xa5\\xe6\\x9c\\xac'" "b'latin\\xe9'"
  "b'-leading dash'" "b' leading space'" "b'{#}{%}{1}{.}{= \$_ =}'" "b'[ab]?'"
  "b\"sub 'dir'/in;side\"" "b'UPPER'" "b'.'" "b''")
copies "$work/names" .zip "${names[@]}"
mv "$work/names/UPPER.zip" "$work/names/UPPER.ZIP"
named=$(find "$work/names" -type f -print0 | tr -cd '\0' | wc -c)
check "the name table is on disk" test "$named" -eq ${#names[@]}
TMPDIR=$work "$zel" convert "$work/names" --output-dir "$work/names-local" --quiet ||
  fail "zel converts the names here"
on_hosts names "$both" --zel "$zel" "$work/names" "$work/names-out"
check "exit 0 when every name converted" test $status -eq 0
check "the summary" grep -qx "$named of $named converted, 0 failed, 0 lost" "$work/names.out"
check "every name's output and report line" \
  same_outputs_as_zel "$work/names" "$work/names-local" "$work/names-out"
check "every name was sent" \
  test "$(tr -cd '\0' <"$work/names-out/zel-hosts.packages" | wc -c)" -eq "$named"
check "no return is left behind" test ! -e "$work/names-out/.zel-hosts-returns"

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
on_hosts faults "$both" --zel "$faulty" "$work/faults" "$work/faults-out"
check "exit 1" test $status -eq 1
check "the summary" \
  grep -qE '^1 of 5 converted, 1 failed \(by id: [0-9]+:1\), 3 lost$' "$work/faults.out"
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

echo "== resumed by package"
copies "$work/grow" "" "b'first.zip'" "b'second\\tlater.zip'" "b'third\\nlater.zip'" \
  "b'fourth.zip'" "b'fifth \$(later).zip'"
touch "$work/lose-later"
on_hosts grow "$both" --zel "$faulty" "$work/grow" "$work/grow-out"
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
on_hosts grow "$both" --zel "$faulty" --resume "$work/grow" "$work/grow-out"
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

echo "convert-on-hosts: all checks passed"
