# Sourced by the hosts test and the catalog benchmark: ssh servers on 127.0.0.1, each on a port of
# its own with keys made for the run, that stand for hosts of convert-on-hosts.sh.
#
#   loopback_hosts_init FOLDER   keys, known hosts and an ssh configuration in FOLDER; exports
#                                PARALLEL_SSH so that parallel (and convert-on-hosts.sh) use it
#   loopback_host_start NAME [VARIABLE=VALUE]...
#                                starts a server, adds the host NAME to the configuration and
#                                leaves the server's process id in $loopback_started; fails when
#                                no server starts (its log is FOLDER/sshd_NAME.log). Each
#                                variable (named ZEL_TEST_*) is set in the host's sessions.
#   loopback_hosts_stop          stops every server started
#
# Each returns non-zero on failure and prints nothing; the caller says why it gives up.
# shellcheck shell=bash disable=SC2034  # loopback_started is read by the caller

loopback_dir="" loopback_servers=() loopback_started=""

loopback_hosts_init() {
  loopback_dir=$1
  mkdir -p "$loopback_dir"
  ssh-keygen -q -t ed25519 -N '' -C zel-test-host -f "$loopback_dir/host_key" || return
  ssh-keygen -q -t ed25519 -N '' -C zel-test-client -f "$loopback_dir/client_key" || return
  cp "$loopback_dir/client_key.pub" "$loopback_dir/authorized_keys"
  : >"$loopback_dir/known_hosts"
  : >"$loopback_dir/ssh_config"
  export PARALLEL_SSH="ssh -F $loopback_dir/ssh_config"
}

loopback_host_start() {
  local name=$1 port pid variable
  shift
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 30000))
    cat >"$loopback_dir/sshd_$name.conf" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $loopback_dir/host_key
AuthorizedKeysFile $loopback_dir/authorized_keys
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
AcceptEnv ZEL_TEST_*
LogLevel ERROR
EOF
    /usr/sbin/sshd -D -e -f "$loopback_dir/sshd_$name.conf" </dev/null >/dev/null \
      2>>"$loopback_dir/sshd_$name.log" &
    pid=$!
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        loopback_servers+=("$pid")
        echo "[127.0.0.1]:$port $(cut -d' ' -f1-2 "$loopback_dir/host_key.pub")" \
          >>"$loopback_dir/known_hosts"
        cat >>"$loopback_dir/ssh_config" <<EOF
Host $name
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $loopback_dir/client_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking yes
  UserKnownHostsFile $loopback_dir/known_hosts
  ConnectTimeout 5
  LogLevel ERROR
EOF
        for variable in "$@"; do echo "  SetEnv $variable" >>"$loopback_dir/ssh_config"; done
        loopback_started=$pid
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
  return 1
}

loopback_hosts_stop() {
  local pid
  for pid in "${loopback_servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loopback_servers[@]}"; do wait "$pid" 2>/dev/null || true; done
  loopback_servers=()
}
