#!/usr/bin/env bash
# Tests scripts/convert-on-hosts.sh against two ssh servers that it starts on 127.0.0.1, each on
# a port of its own with keys made for the test, and stops at the end: the outputs and report
# lines of the hosts equal those of a run on this machine, a lost host's packages run on the
# other host, and --resume runs again exactly the packages that never ended.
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

echo "convert-on-hosts: all checks passed"
