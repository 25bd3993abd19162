#!/usr/bin/env bash
# Converts every package under a folder on the hosts of an ssh login file, through GNU parallel:
# the packages go to the hosts in batches, each batch is converted there by one zel convert, and
# its outputs and report lines come back. A batch whose host was lost runs again on another host,
# and a package that did not come back runs again with --resume.
#
# Usage: scripts/convert-on-hosts.sh --hosts FILE [--zel COMMAND] [--jobs N] [--batch N]
#                                    [--host-dir DIR] [--accept NAME]... [--resume] IN_DIR OUT_DIR
#   --hosts FILE    the hosts, one a line, as `parallel --sshloginfile` reads them:
#                   [JOBS/][USER@]HOST, JOBS the batches a host converts at once (default: its
#                   cores), ports and keys in ~/.ssh/config (or in the file that
#                   PARALLEL_SSH="ssh -F FILE" names); a line holds no spaces
#   --zel COMMAND   zel on the hosts (default: zel, as the Debian package installs it)
#   --jobs N        conversions at once in each batch (zel convert --jobs; default 1)
#   --batch N       packages a batch (default: the packages spread over the batches that the
#                   hosts convert at once, at most 100 a batch)
#   --host-dir DIR  the folder on each host, from the login's home or absolute, in which each batch
#                   has a folder of its own while it runs (default: .zel-hosts)
#   --accept NAME   accept the error finding NAME (zel convert --accept; repeatable): a package
#                   converted with it counts as converted
#   --resume        go on after a stop: packages that ended are kept, the others run again
#
# Each host needs zel (the .deb, or the runnable tree with --zel PATH/zel), rsync, tar and a POSIX
# shell; this machine needs GNU parallel (and so perl), ssh, rsync and tar. A host on which zel
# cannot run is named, with what its shell said, and gets nothing; when no host can run it,
# nothing is sent. A package may have any name a file system allows: the names go to parallel
# NUL-separated, the command that converts a batch holds none, and a package counts as converted
# only when its host converted the bytes this machine holds and its output came back with the
# digest the host gave; any other package is named as lost. A batch goes to its host in one
# transfer and comes back in one; its folder on the host is removed when it has come back, and
# after a stop (Ctrl-C, SIGTERM, SIGHUP) every folder of the run on every host is.
#
# Results: OUT_DIR/<name>-qtheme.zip for each converted package, OUT_DIR/zel-report.jsonl (one
# JSON line per package, as `zel convert --output-dir` writes it, with this machine's paths;
# --resume keeps a package whose line names it with the digest it still has and, when converted,
# whose output is still there with the digest of the line), OUT_DIR/zel-hosts.packages (each
# package that the last run sent, as "N<tab>IN_DIR/./PATH", NUL-separated: batch N is job N of
# the job log), OUT_DIR/zel-hosts.joblog and OUT_DIR/zel-hosts.log (what the hosts said,
# standard error of their commands among it). When packages are lost, the command that converts
# them is printed, with every option of this run.
# Exit code: 0 when every package converted, 1 when some failed or were lost, converted with an
# error finding that was not accepted (its output is plainly wrong; the summary names them), or
# the run was stopped, 2 on a usage error.
set -euo pipefail

usage() {
  sed -n '7,21p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

number() { [[ $1 =~ ^[1-9][0-9]{0,5}$ ]]; }

hosts="" zel="zel" jobs=1 batch="" host_dir=".zel-hosts" resume=0 positional=() accepted=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --hosts) [[ $# -ge 2 ]] || usage; hosts=$2; shift ;;
    --zel) [[ $# -ge 2 ]] || usage; zel=$2; shift ;;
    --jobs) [[ $# -ge 2 ]] && number "$2" || usage; jobs=$2; shift ;;
    --batch) [[ $# -ge 2 ]] && number "$2" || usage; batch=$2; shift ;;
    --host-dir) [[ $# -ge 2 ]] || usage; host_dir=$2; shift ;;
    --accept) [[ $# -ge 2 && $2 =~ ^[a-z][a-z0-9-]*$ ]] || usage; accepted+=(--accept "$2"); shift ;;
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
# The folder goes into commands on the hosts and into parallel's work folder as it is.
if [[ ! $host_dir =~ ^[A-Za-z0-9._/-]+$ || /$host_dir/ == */../* ]]; then
  echo "convert-on-hosts: --host-dir takes letters, digits and . _ - / without a \"..\"" >&2
  exit 2
fi
[[ -d ${positional[0]} ]] || { echo "convert-on-hosts: no folder \"${positional[0]}\"" >&2; exit 2; }
for tool in parallel rsync tar; do
  command -v "$tool" >/dev/null || { echo "convert-on-hosts: $tool is not installed" >&2; exit 2; }
done

self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)/$(basename "${BASH_SOURCE[0]}")
in_dir=$(cd "${positional[0]}" && pwd -P)
mkdir -p "${positional[1]}"
out_dir=$(cd "${positional[1]}" && pwd -P)
hosts=$(cd "$(dirname "$hosts")" && pwd -P)/$(basename "$hosts")
report=$out_dir/zel-report.jsonl
joblog=$out_dir/zel-hosts.joblog
log=$out_dir/zel-hosts.log
packages=$out_dir/zel-hosts.packages
# The folders of the batches (links to the packages, sent with the links followed) and of what
# comes back, each named by its batch's number.
batches=.zel-hosts-batches
returns=.zel-hosts-returns
# This run's folder on every host: no other run, from here or from elsewhere, has its name.
run=$(hostname 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _ || true)
run=${run:-local}-$$-$(date +%s)-$RANDOM
ssh_command=${PARALLEL_SSH:-ssh}

# The bookkeeping of this machine, on names as raw bytes: "plan" finds what to send, "batch"
# parts it into batches, "collect" takes in what the hosts send back, "summary" counts the report.
books=$(cat <<'PERL'
use strict;
use warnings;
use Digest::SHA;
use Encode ();
use File::Path ();
use JSON::PP;

my $json = JSON::PP->new->utf8->allow_nonref;

sub read_nul {
  my ($path) = @_;
  open(my $in, '<:raw', $path) or die "convert-on-hosts: cannot read $path: $!\n";
  local $/ = "\0";
  my @items = map { chomp; $_ } <$in>;
  return @items;
}

sub write_nul {
  my ($path, @items) = @_;
  open(my $out, '>:raw', $path) or die "convert-on-hosts: cannot write $path: $!\n";
  print $out "$_\0" for @items;
  close($out) or die "convert-on-hosts: cannot write $path: $!\n";
}

# The digest of a regular file; none for anything else, a link among them.
sub sha256_of {
  my ($path) = @_;
  return undef if -l $path || !-f _;
  my $sha = Digest::SHA->new(256);
  return eval { $sha->addfile($path, 'b'); $sha->hexdigest };
}

sub base_name { my ($path) = @_; return $path =~ s{.*/}{}sr }

# What zel names the output of a package: its file name up to the last dot, "-qtheme.zip"
# (a name that is a dot and an extension alone keeps it whole, as std::filesystem's stem does).
sub output_name {
  my $name = base_name($_[0]);
  my $stem = lc($name) eq '.zip' ? $name : substr($name, 0, -4);
  return "$stem-qtheme.zip";
}

my $utf8 = qr/ [\x00-\x7f] | [\xc2-\xdf][\x80-\xbf] | \xe0[\xa0-\xbf][\x80-\xbf]
             | [\xe1-\xec\xee\xef][\x80-\xbf]{2} | \xed[\x80-\x9f][\x80-\xbf]
             | \xf0[\x90-\xbf][\x80-\xbf]{2} | [\xf1-\xf3][\x80-\xbf]{3}
             | \xf4[\x80-\x8f][\x80-\xbf]{2} /x;

sub is_utf8 { return $_[0] =~ /\A(?:$utf8)*\z/ }

# A path as a report line holds it: bytes that are not UTF-8 become replacement characters.
sub as_text { return Encode::decode('UTF-8', $_[0]) }

# A path field of a report line as zel writes it: the text and, for a path that is not UTF-8,
# the hex of its bytes beside it.
sub path_fields {
  my ($field, $path) = @_;
  my $fields = "\"$field\":" . $json->encode(as_text($path));
  $fields .= ",\"${field}_hex\":\"" . unpack('H*', $path) . '"' unless is_utf8($path);
  return $fields;
}

# The path of a field of a report line, as bytes: from the hex beside it when there is one.
sub path_of {
  my ($entry, $field) = @_;
  my $hex = $entry->{"${field}_hex"};
  return pack('H*', $hex) if defined $hex && !ref $hex && $hex =~ /\A(?:[0-9a-f]{2})*\z/;
  my $text = $entry->{$field};
  return defined $text && !ref $text ? Encode::encode('UTF-8', $text) : undef;
}

# A path as a person reads it: as it is when it is printable UTF-8, else quoted as bash's $'...'.
sub shown {
  my ($path) = @_;
  return $path if is_utf8($path) && $path !~ /[\x00-\x1f\x7f]/;
  my $quoted = '';
  while ($path =~ /\G(?:($utf8)|(.))/gs) {
    my ($char, $byte) = ($1, $2);
    if (defined $byte) { $quoted .= sprintf('\\x%02x', ord $byte) }
    elsif ($char eq "\n") { $quoted .= '\\n' }
    elsif ($char eq "\t") { $quoted .= '\\t' }
    elsif ($char =~ /[\x00-\x1f\x7f]/) { $quoted .= sprintf('\\x%02x', ord $char) }
    elsif ($char eq '\\' || $char eq "'") { $quoted .= "\\$char" }
    else { $quoted .= $char }
  }
  return "\$'$quoted'";
}

# The report's lines that decode, and the position of the last line of each input (by its bytes).
sub read_report {
  my ($path) = @_;
  my (@lines, %last);
  open(my $in, '<:raw', $path) or return ([], {});
  while (my $line = <$in>) {
    chomp $line;
    my $entry = eval { $json->decode($line) };
    next unless ref $entry eq 'HASH';
    my $input = path_of($entry, 'input');
    next unless defined $input;
    push @lines, [$line, $entry];
    $last{$input} = $#lines;
  }
  return (\@lines, \%last);
}

sub write_report {
  my ($path, @lines) = @_;
  open(my $out, '>:raw', "$path.new") or die "convert-on-hosts: cannot write $path: $!\n";
  print $out "$_\n" for @lines;
  close($out) && rename("$path.new", $path) or die "convert-on-hosts: cannot write $path: $!\n";
}

my %mode;

# plan IN OUT ALL REPORT RESUME SEND: takes the packages of ALL (as find prints them below IN)
# that lie outside OUT and writes them back as paths relative to IN; refuses packages whose
# outputs would share a name; with RESUME, keeps in the report the lines of the packages that
# ended and did not change since; writes the paths of the packages to send to SEND,
# NUL-separated. Prints "TOTAL SENT".
$mode{plan} = sub {
  my ($in_dir, $out_dir, $all, $report, $resume, $send) = @_;
  my @packages = grep { index("$in_dir/$_", "$out_dir/") != 0 } map { s{\A\./}{}r } read_nul($all);
  if (!@packages) {
    print STDERR "convert-on-hosts: no \"*.zip\" under $in_dir\n";
    exit 2;
  }
  write_nul($all, @packages);
  my %by_output;
  push @{$by_output{lc output_name($_)}}, $_ for @packages;
  my @clashes = grep { @$_ > 1 } map { $by_output{$_} } sort keys %by_output;
  if (@clashes) {
    print STDERR "convert-on-hosts: packages of the same name would write the same output:\n";
    print STDERR '  ', shown("$in_dir/$_"), "\n" for map { @$_ } @clashes;
    exit 2;
  }
  my (@send, @kept);
  if ($resume) {
    my ($lines, $last) = read_report($report);
    for my $relative (@packages) {
      my $at = $last->{"$in_dir/$relative"};
      my $entry = defined $at ? $lines->[$at][1] : undef;
      my $output = "$out_dir/" . output_name($relative);
      my $result = $entry ? $entry->{result} // '' : '';
      my $ended = $entry
        && ($entry->{input_sha256} // '') eq (sha256_of("$in_dir/$relative") // '-')
        && ($result eq 'failed'
            || ($result eq 'converted' && (path_of($entry, 'output') // '') eq $output
                && ($entry->{output_sha256} // '') eq (sha256_of($output) // '-')));
      $ended ? push(@kept, $at) : push(@send, $relative);
    }
    write_report($report, map { $lines->[$_][0] } sort { $a <=> $b } @kept);
  } else {
    @send = @packages;
  }
  write_nul($send, @send);
  print scalar(@packages), ' ', scalar(@send), "\n";
};

# batch IN OUT SEND SIZE BATCHES PACKAGES ARGS: parts the packages of SEND into batches of SIZE
# in their order; batch N is the folder BATCHES/N (below OUT) of links to its packages, laid out
# as below IN. Writes "N<tab>IN/./PATH" for each package to PACKAGES and "BATCHES/./N" for each
# batch to ARGS, NUL-separated.
$mode{batch} = sub {
  my ($in_dir, $out_dir, $send, $size, $batches, $packages, $args) = @_;
  my @send = read_nul($send);
  File::Path::remove_tree("$out_dir/$batches");
  my (@listed, @folders);
  for my $at (0 .. $#send) {
    my $number = int($at / $size) + 1;
    push @folders, "$batches/./$number" if $at % $size == 0;
    my $link = "$out_dir/$batches/$number/$send[$at]";
    (my $folder = $link) =~ s{/[^/]*\z}{}s;
    File::Path::make_path($folder);
    symlink("$in_dir/$send[$at]", $link) or die "convert-on-hosts: cannot link $link: $!\n";
    push @listed, "$number\t$in_dir/./$send[$at]";
  }
  write_nul($packages, @listed);
  write_nul($args, @folders);
};

# collect IN OUT PACKAGES REPORT RETURNS: reads "N<tab>LINE" from the hosts, N the batch, after
# its outputs came back as RETURNS/N.tar. A line counts when it names a package of its batch,
# its host converted the bytes this machine holds and, for a converted package, when the output
# that came back has the digest the line gives; the output then moves into OUT, and the line,
# with this machine's paths, goes into the report. Anything else leaves the package lost.
$mode{collect} = sub {
  my ($in_dir, $out_dir, $packages, $report, $returns) = @_;
  # What the hosts send ends when the run ends, also when the run is stopped.
  $SIG{$_} = 'IGNORE' for qw(INT TERM HUP);
  my %batch;
  for (read_nul($packages)) {
    my ($number, $relative) = /\A([0-9]+)\t.*?\/\.\/(.*)\z/s or next;
    $batch{$number}{base_name($relative)} = $relative;
  }
  open(my $out, '>>:raw', $report) or die "convert-on-hosts: cannot write $report: $!\n";
  $out->autoflush(1);
  my $string = qr/"(?:[^"\\]|\\.)*"/s;
  my (%taken, $unpacked);
  my $tidy = sub {
    return unless defined $unpacked;
    File::Path::remove_tree("$returns/$unpacked");
    unlink("$returns/$unpacked.tar");
    undef $unpacked;
  };
  while (my $tagged = <STDIN>) {
    chomp $tagged;
    my ($job, $line) = split /\t/, $tagged, 2;
    next unless $job =~ /\A[1-9][0-9]*\z/ && $batch{$job} && defined $line && $line =~ /\A\{/;
    # A batch's lines come together, after its outputs came back.
    if (!defined $unpacked || $unpacked ne $job) {
      $tidy->();
      $unpacked = $job;
      File::Path::make_path("$returns/$job");
      # The outputs get this machine's owner and permissions, as files written here do.
      system('tar', '--no-same-owner', '--no-same-permissions', '-xf', "$returns/$job.tar",
             '-C', "$returns/$job") if -f "$returns/$job.tar";
    }
    my $entry = eval { $json->decode($line) };
    next unless ref $entry eq 'HASH';
    my $relative = $batch{$job}{base_name(path_of($entry, 'input') // '')};
    if (!defined $relative) {
      print STDERR "convert-on-hosts: batch $job sent a line for a package it was not given\n";
      next;
    }
    next if $taken{$relative}++;
    my $input = "$in_dir/$relative";
    my $name = output_name($relative);
    my $returned = "$returns/$job/$name";
    my $lost = sub { print STDERR 'convert-on-hosts: ', shown($input), " is lost: $_[0]\n" };
    # The fields before "input" (the schema and the command) are kept as they are.
    my ($lead, $head, $tail) = $line =~ /\A\{((?:"(?:schema|command)":(?:[0-9]+|$string),)*)
      "input":$string,(?:"input_hex":$string,)?
      ("input_sha256":(?:$string|null),)"output":(?:$string|null),(?:"output_hex":$string,)?
      (.*)\z/sx;
    if (!defined $tail || ($entry->{result} // '') !~ /\A(?:converted|failed|skipped)\z/) {
      $lost->('its host sent a report line that cannot be read');
    } elsif (($entry->{input_sha256} // '') ne (sha256_of($input) // '-')) {
      $lost->('its host converted other bytes than this machine holds');
    } elsif ($entry->{result} eq 'converted'
             && ($entry->{output_sha256} // '') ne (sha256_of($returned) // '-')) {
      $lost->(-e $returned ? 'its output came back damaged' : 'its output did not come back');
    } elsif ($entry->{result} eq 'converted' && !rename($returned, "$out_dir/$name")) {
      $lost->("its output cannot be moved into $out_dir: $!");
    } else {
      # A failed package leaves no output, so that the output folder holds what the report says.
      unlink("$out_dir/$name") if $entry->{result} ne 'converted';
      my $local = $entry->{result} eq 'converted'
        ? path_fields('output', "$out_dir/$name") : '"output":null';
      print $out '{', $lead, path_fields('input', $input), ",$head$local,$tail\n";
    }
  }
  $tidy->();
  close($out) or die "convert-on-hosts: cannot write $report: $!\n";
};

# summary IN OUT ALL REPORT: prints "C of N converted, F failed (by key: ...), L lost" (with
# ", E with errors not accepted" before the lost when converted packages have error findings
# that --accept did not name, and ", S skipped" for converted packages of an earlier run that zel
# left as they are), the first packages with such errors (and their finding names) and the first
# lost packages on standard error, and exits 0 when every package converted or was skipped, 3
# when some were lost, 1 when some failed, 4 when some converted with errors not accepted.
# Failures are counted by their message key, which tells apart what one id stands for (17 is
# four keys).
$mode{summary} = sub {
  my ($in_dir, $out_dir, $all, $report) = @_;
  my @packages = read_nul($all);
  my ($lines, $last) = read_report($report);
  my ($converted, $failed, $skipped, %by_key, @lost, @wrong) = (0, 0, 0);
  for my $relative (@packages) {
    my $at = $last->{"$in_dir/$relative"};
    my $entry = defined $at ? $lines->[$at][1] : undef;
    my $result = $entry ? $entry->{result} // '' : '';
    if ($result eq 'converted' && -f "$out_dir/" . output_name($relative)) {
      $converted++;
      my @errors = map {
        my $name = $_->{name};
        defined $name && !ref $name && $name =~ /\A[a-z][a-z0-9-]*\z/ ? $name : '?'
      } grep {
        ref $_ eq 'HASH' && ($_->{severity} // '') eq 'error' && !$_->{accepted}
      } (ref $entry->{findings} eq 'ARRAY' ? @{$entry->{findings}} : ());
      push @wrong, [ "$in_dir/$relative", join(', ', @errors) ] if @errors;
    } elsif ($result eq 'skipped') {
      $skipped++;
    } elsif ($result eq 'failed') {
      $failed++;
      my $key = $entry->{key};
      $by_key{defined $key && !ref $key && $key ne '' ? $key : 'none'}++;
    } else {
      push @lost, "$in_dir/$relative";
    }
  }
  my @keys = sort keys %by_key;
  my $by_key = @keys ? ' (by key: ' . join(' ', map { "$_:$by_key{$_}" } @keys) . ')' : '';
  $| = 1;
  my $wrong = @wrong ? ', ' . @wrong . ' with errors not accepted' : '';
  printf "%d of %d converted, %d failed%s%s, %d lost%s\n", $converted, scalar(@packages), $failed,
    $by_key, $wrong, scalar(@lost), $skipped ? ", $skipped skipped" : '';
  print STDERR 'with errors: ', shown($_->[0]), " ($_->[1])\n" for @wrong[0 .. ($#wrong < 19 ? $#wrong : 19)];
  print STDERR 'with errors: and ', @wrong - 20, " more (the report has them)\n" if @wrong > 20;
  print STDERR 'lost: ', shown($_), "\n" for @lost[0 .. ($#lost < 19 ? $#lost : 19)];
  print STDERR 'lost: and ', @lost - 20, " more\n" if @lost > 20;
  exit(@lost ? 3 : $converted + $skipped != @packages ? 1 : @wrong ? 4 : 0);
};

my $mode = shift @ARGV;
$mode{$mode}->(@ARGV);
PERL
)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zel-hosts.XXXXXX")
all=$scratch/all
tidy() {
  rm -rf "$scratch" "${out_dir:?}/$batches" "${out_dir:?}/$returns"
}
trap tidy EXIT

# A stop ends parallel, which ends the batches running; the run then takes in what came back,
# removes its folders from the hosts and says what was lost.
stopped="" runner="" probes=()
on_stop() {
  stopped=$1
  [[ -n $runner ]] && kill -INT "$runner" 2>/dev/null
  [[ ${#probes[@]} -gt 0 ]] && kill "${probes[@]}" 2>/dev/null
  return 0
}
trap 'on_stop INT' INT
trap 'on_stop TERM' TERM
trap 'on_stop HUP' HUP

# Every package in a fixed order; outputs of an earlier run inside IN_DIR are not packages. zel
# takes "*.zip" in any case, and so does this.
(cd "$in_dir" && LC_ALL=C find . -type f -iname '*.zip' -print0) | LC_ALL=C sort -z >"$all"

planned=$(perl -e "$books" plan "$in_dir" "$out_dir" "$all" "$report" "$resume" "$scratch/send") ||
  { status=$?; exit $((status == 2 ? 2 : 1)); }
read -r _ sent <<<"$planned"
if [[ $resume == 0 ]]; then
  rm -f "$report" "$joblog" "$log"
  : >"$report"
fi
: >"$joblog"
: >"$packages"

# What the hosts said goes to the log, and what this script says of them to both.
say() { echo "convert-on-hosts: $*" | tee -a "$log" >&2; }

# The logins of the hosts file and the batches each converts at once (none: as parallel counts).
declare -A slots_of=()
logins=()
while read -r line; do
  [[ $line =~ ^([0-9]+)/(.*)$ ]] && { logins+=("${BASH_REMATCH[2]}"); slots_of[${BASH_REMATCH[2]}]=${BASH_REMATCH[1]}; continue; }
  logins+=("$line")
done < <(grep -Ev '^[[:space:]]*(#|$)' "$hosts" | tr -d '[:blank:]')

# Asks each host at once whether zel runs there, takes the findings that --accept names, and how
# many cores it has; a host that cannot be reached or cannot run zel is named with the last words
# of its shell or of ssh (a name its zel does not accept, zel's own), and left out.
usable=() cores_of=()
# zel refuses a name that is no error finding with exit 2 before it looks at a package.
accepts=""
if [[ ${#accepted[@]} -gt 0 ]]; then
  accepts="{ $zel check ${accepted[*]} /dev/null >/dev/null 2>&1; [ \$? -ne 2 ] ||"
  accepts+=" { $zel check ${accepted[*]} /dev/null 2>&1 >/dev/null | head -n 1 | cut -c 1-200 >&2; exit 1; }; } && "
fi
probe_hosts() {
  local login at=0 status
  for login in "${logins[@]}"; do
    # shellcheck disable=SC2086  # PARALLEL_SSH is a command with its options, as parallel reads it
    $ssh_command "$login" "$zel --version >/dev/null && $accepts{ nproc 2>/dev/null || echo 1; }" \
      </dev/null >"$scratch/probe-$at.out" 2>"$scratch/probe-$at.err" &
    probes+=($!)
    at=$((at + 1))
  done
  at=0
  for login in "${logins[@]}"; do
    status=0
    wait "${probes[$at]}" || status=$?
    [[ -n $stopped ]] && return 0
    local said
    said=$(tr -s '\r\n' '  ' <"$scratch/probe-$at.err" | sed 's/ *$//' | tail -c 300)
    if [[ $status -eq 0 ]]; then
      usable+=("$login")
      cores_of+=("$(head -n 1 "$scratch/probe-$at.out" | tr -cd 0-9)")
    elif [[ $status -eq 255 ]]; then
      say "$login cannot be reached${said:+: $said}"
    else
      say "$login cannot run $zel${said:+: $said}"
    fi
    at=$((at + 1))
  done
  probes=()
}

# Removes this run's folder from each host that was given work.
clear_hosts() {
  local login pids=()
  for login in "${usable[@]}"; do
    # shellcheck disable=SC2086
    $ssh_command "$login" "rm -rf -- '$host_dir/$run'; rmdir -- '$host_dir' 2>/dev/null; true" \
      </dev/null >/dev/null 2>>"$log" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
}

# On the host, in the batch's own work folder, which holds the batch's folder alone: one zel
# converts the batch into the folder "o", whose outputs go back as one tar file; the packages are
# removed at once, and the tar file by parallel once it came back, and with it the work folder.
# The batch fails, and runs again on another host, when zel did not end with a result (it is
# missing, or it or its host was lost) or its outputs cannot be packed.
remote="b={/}; rm -rf o; $zel convert \"\$b\" --jobs $jobs --output-dir o --json${accepted[*]:+ ${accepted[*]}}; s=\$?;"
# zel ended the batch when it exits 0, 1 (packages failed) or 3 (error findings in converted
# packages); any other code, or outputs that cannot be packed, runs the batch again.
remote+=" rm -rf \"\$b\" o/zel-report.jsonl; tar -cf \"\$b.tar\" -C o . || s=9; rm -rf o;"
remote+=" [ \"\$s\" -le 1 ] || [ \"\$s\" -eq 3 ]"

if [[ $sent -gt 0 && -z $stopped ]]; then
  probe_hosts
  if [[ -z $stopped && ${#usable[@]} -eq 0 ]]; then
    say "no host can run $zel; nothing was sent"
  fi
fi
if [[ $sent -gt 0 && -z $stopped && ${#usable[@]} -gt 0 ]]; then
  slots=0
  for at in "${!usable[@]}"; do
    login=${usable[$at]}
    slots=$((slots + ${slots_of[$login]:-${cores_of[$at]:-1}}))
  done
  size=${batch:-$(((sent + slots - 1) / slots))}
  [[ -n $batch || $size -le 100 ]] || size=100
  perl -e "$books" batch "$in_dir" "$out_dir" "$scratch/send" "$size" "$batches" "$packages" \
    "$scratch/batches"
  # The hosts file of the hosts that can run zel, their lines as they were.
  awk -F/ 'NR == FNR { keep[$0]; next } { login = $0; sub(/^[0-9]+\//, "", login) } login in keep' \
    <(printf '%s\n' "${usable[@]}") <(grep -Ev '^[[:space:]]*(#|$)' "$hosts" | tr -d '[:blank:]') \
    >"$scratch/hosts"
  rm -rf "${out_dir:?}/$returns"
  mkdir -p "$out_dir/$returns"
  mkfifo "$scratch/lines"
  perl -e "$books" collect "$in_dir" "$out_dir" "$packages" "$report" "$out_dir/$returns" \
    <"$scratch/lines" 2>>"$log" &
  collector=$!
  # Run from OUT_DIR: the paths to send and to return to are relative, so that no folder's name
  # is read as one of parallel's replacement strings. parallel leads a session of its own, so that
  # a stop reaches it once, from here, and whatever it leaves in its process group ends with it.
  # The links of a batch are sent as the files they lead to, and uncompressed: packages are
  # compressed already.
  (cd "$out_dir" && PARALLEL_RSYNC_OPTS=-rLR exec setsid parallel --will-cite \
    -0 --arg-file "$scratch/batches" --sshloginfile "$scratch/hosts" --joblog "$joblog" \
    --retries 3 --workdir "$host_dir/$run/{/}" --cleanup --transferfile {} \
    --return "$returns/./{/}.tar" --tagstring '{/}' "$remote") >"$scratch/lines" 2>>"$log" &
  runner=$!
  while kill -0 "$runner" 2>/dev/null; do wait "$runner" || true; done
  kill -TERM -- "-$runner" 2>/dev/null || true
  runner=""
  # The hosts are cleared while the last outputs that came back are taken in.
  clear_hosts &
  clearing=$!
  wait "$collector" || true
  wait "$clearing" || true
fi

[[ -n $stopped ]] && say "stopped by SIG$stopped; the folders of this run on the hosts are removed"
ended=0
perl -e "$books" summary "$in_dir" "$out_dir" "$all" "$report" || ended=$?
if [[ $ended -eq 3 ]]; then
  again=("$self" --resume --hosts "$hosts" --zel "$zel" --jobs "$jobs" "${accepted[@]}")
  [[ -n $batch ]] && again+=(--batch "$batch")
  again+=(--host-dir "$host_dir" "$in_dir" "$out_dir")
  prefix=""
  [[ -n ${PARALLEL_SSH:-} ]] && prefix="PARALLEL_SSH=${PARALLEL_SSH@Q} "
  echo "lost packages run again with: $prefix${again[*]@Q}" >&2
  [[ -s $log ]] && { echo "the hosts said (from $log):" >&2; tail -n 5 "$log" >&2; }
fi
[[ $ended -eq 0 && -z $stopped ]]
