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
# needs GNU parallel (and so perl), ssh and rsync. A package may have any name a file system
# allows: the names go to parallel NUL-separated and to rsync through parallel's own quoting, the
# command that zel runs in on a host holds none, and a package counts as converted only when its
# host converted the bytes this machine holds and its output came back with the digest the host
# gave; any other package is named as lost. Results: OUT_DIR/<name>-qtheme.zip for each converted
# package, OUT_DIR/zel-report.jsonl (one JSON line per package, as `zel convert --output-dir`
# writes it, with this machine's paths; --resume keeps a package whose line names it with the
# digest it still has and, when converted, whose output is still there with the digest of the
# line), OUT_DIR/zel-hosts.packages (the packages that the last run sent, NUL-separated: job N of
# the job log is the N-th), OUT_DIR/zel-hosts.joblog and OUT_DIR/zel-hosts.log (what the hosts
# said).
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
list=$out_dir/zel-hosts.packages
# Each job's output comes back into a folder of its own, named by the job's number.
returns=.zel-hosts-returns

# The bookkeeping of this machine, on names as raw bytes: "plan" finds what to send, "collect"
# takes in what the hosts send back, "summary" counts the report.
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

sub sha256_of {
  my ($path) = @_;
  return undef unless -f $path;
  my $sha = Digest::SHA->new(256);
  return eval { $sha->addfile($path, 'b'); $sha->hexdigest };
}

# What zel names the output of a package: its file name up to the last dot, "-qtheme.zip"
# (a name that is a dot and an extension alone keeps it whole, as std::filesystem's stem does).
sub output_name {
  my ($relative) = @_;
  (my $name = $relative) =~ s{.*/}{}s;
  my $stem = lc($name) eq '.zip' ? $name : substr($name, 0, -4);
  return "$stem-qtheme.zip";
}

# A path as a report line holds it: bytes that are not UTF-8 become replacement characters.
sub as_text { return Encode::decode('UTF-8', $_[0]) }

my $utf8_only;  # set below, once the pattern of a UTF-8 character is known

# The field of a path in a report line, as zel writes it: the text, and beside it, for a path
# that is not UTF-8, "<field>_hex" with its bytes.
sub path_fields {
  my ($field, $path) = @_;
  my $fields = "\"$field\":" . $json->encode(as_text($path));
  $fields .= ",\"${field}_hex\":\"" . unpack('H*', $path) . '"' if $path !~ $utf8_only;
  return $fields;
}

my $utf8 = qr/ [\x00-\x7f] | [\xc2-\xdf][\x80-\xbf] | \xe0[\xa0-\xbf][\x80-\xbf]
             | [\xe1-\xec\xee\xef][\x80-\xbf]{2} | \xed[\x80-\x9f][\x80-\xbf]
             | \xf0[\x90-\xbf][\x80-\xbf]{2} | [\xf1-\xf3][\x80-\xbf]{3}
             | \xf4[\x80-\x8f][\x80-\xbf]{2} /x;
$utf8_only = qr/\A(?:$utf8)*\z/;

# A path as a person reads it: as it is when it is printable UTF-8, else quoted as bash's $'...'.
sub shown {
  my ($path) = @_;
  return $path if $path =~ /\A(?:$utf8)*\z/ && $path !~ /[\x00-\x1f\x7f]/;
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

# The bytes of a path field of a report line: from "<field>_hex" where zel wrote one, else the
# text's UTF-8; none when the field holds no path.
sub path_of {
  my ($entry, $field) = @_;
  my $hex = $entry->{"${field}_hex"};
  return pack('H*', $hex) if defined $hex && !ref $hex && $hex =~ /\A(?:[0-9a-f]{2})*\z/;
  my $text = $entry->{$field};
  return defined $text && !ref $text ? Encode::encode('UTF-8', $text) : undef;
}

# The report's lines that decode, and the position of the last line of each input.
sub read_report {
  my ($path) = @_;
  my (@lines, %last);
  open(my $in, '<:raw', $path) or return ([], {});
  while (my $line = <$in>) {
    chomp $line;
    my $entry = eval { $json->decode($line) };
    next unless ref $entry eq 'HASH' && defined path_of($entry, 'input');
    push @lines, [$line, $entry];
    $last{path_of($entry, 'input')} = $#lines;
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

# plan IN OUT ALL REPORT RESUME LIST: takes the packages of ALL (as find prints them below IN)
# that lie outside OUT and writes them back as paths relative to IN; refuses packages whose
# outputs would share a name; with RESUME, keeps in the report the lines of the packages that
# ended and did not change since; writes the packages to send to LIST as IN/./RELATIVE,
# NUL-separated. Prints "TOTAL SENT".
$mode{plan} = sub {
  my ($in_dir, $out_dir, $all, $report, $resume, $list) = @_;
  my @packages = grep { index("$in_dir/$_", "$out_dir/") != 0 } map { s{\A\./}{}r } read_nul($all);
  if (!@packages) {
    print STDERR "convert-on-hosts: no \"*.zip\" under $in_dir\n";
    exit 2;
  }
  open(my $kept, '>:raw', $all) or die "convert-on-hosts: cannot write $all: $!\n";
  print $kept "$_\0" for @packages;
  close($kept) or die "convert-on-hosts: cannot write $all: $!\n";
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
  open(my $out, '>:raw', $list) or die "convert-on-hosts: cannot write $list: $!\n";
  print $out "$in_dir/./$_\0" for @send;
  close($out) or die "convert-on-hosts: cannot write $list: $!\n";
  print scalar(@packages), ' ', scalar(@send), "\n";
};

# collect IN OUT LIST REPORT RETURNS: reads "JOB<tab>LINE" from the hosts. A line counts when
# its host converted the bytes this machine holds and, for a converted package, when the output
# that came back has the digest the line gives; the output then moves into OUT, and the line,
# with this machine's paths, goes into the report. Anything else leaves the package lost.
$mode{collect} = sub {
  my ($in_dir, $out_dir, $list, $report, $returns) = @_;
  my @send = map { s{\A.*?/\./}{}sr } read_nul($list);
  open(my $out, '>>:raw', $report) or die "convert-on-hosts: cannot write $report: $!\n";
  $out->autoflush(1);
  my $string = qr/"(?:[^"\\]|\\.)*"/s;
  my %taken;
  while (my $tagged = <STDIN>) {
    chomp $tagged;
    my ($job, $line) = split /\t/, $tagged, 2;
    next unless $job =~ /\A[1-9][0-9]*\z/ && $job <= @send && defined $line && $line =~ /\A\{/;
    next if $taken{$job}++;
    my $relative = $send[$job - 1];
    my $input = "$in_dir/$relative";
    my $name = output_name($relative);
    my $returned = "$returns/$job/$name";
    my $lost = sub { print STDERR 'convert-on-hosts: ', shown($input), " is lost: $_[0]\n" };
    my $entry = eval { $json->decode($line) };
    # The host's paths, and their bytes where they are not UTF-8, give way to this machine's.
    my ($head, $tail) = $line =~ /\A\{"input":$string,(?:"input_hex":$string,)?
      ("input_sha256":(?:$string|null),)"output":(?:$string|null),(?:"output_hex":$string,)?
      (.*)\z/sx;
    if (ref $entry ne 'HASH' || !defined $tail
        || ($entry->{result} // '') !~ /\A(?:converted|failed)\z/) {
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
      my $local = $entry->{result} eq 'converted' ? path_fields('output', "$out_dir/$name")
                                                 : '"output":null';
      print $out '{', path_fields('input', $input), ",$head$local,$tail\n";
    }
    File::Path::remove_tree("$returns/$job");
  }
  close($out) or die "convert-on-hosts: cannot write $report: $!\n";
};

# summary IN OUT ALL REPORT: prints "C of N converted, F failed (by id: ...), L lost", the first
# lost packages on standard error, and exits 0 when every package converted, 3 when some were
# lost, 1 when some failed.
$mode{summary} = sub {
  my ($in_dir, $out_dir, $all, $report) = @_;
  my @packages = read_nul($all);
  my ($lines, $last) = read_report($report);
  my ($converted, $failed, %by_id, @lost) = (0, 0);
  for my $relative (@packages) {
    my $at = $last->{"$in_dir/$relative"};
    my $entry = defined $at ? $lines->[$at][1] : undef;
    my $result = $entry ? $entry->{result} // '' : '';
    if ($result eq 'converted' && -f "$out_dir/" . output_name($relative)) {
      $converted++;
    } elsif ($result eq 'failed') {
      $failed++;
      $by_id{$entry->{id} // 'none'}++;
    } else {
      push @lost, "$in_dir/$relative";
    }
  }
  my $number = sub { $_[0] =~ /\A\d+\z/ ? $_[0] : 1e9 };
  my @ids = sort { $number->($a) <=> $number->($b) || $a cmp $b } keys %by_id;
  my $by_id = @ids ? ' (by id: ' . join(' ', map { "$_:$by_id{$_}" } @ids) . ')' : '';
  $| = 1;
  printf "%d of %d converted, %d failed%s, %d lost\n", $converted, scalar(@packages), $failed,
    $by_id, scalar(@lost);
  print STDERR 'lost: ', shown($_), "\n" for @lost[0 .. ($#lost < 19 ? $#lost : 19)];
  print STDERR 'lost: and ', @lost - 20, " more\n" if @lost > 20;
  exit(@lost ? 3 : $converted == @packages ? 0 : 1);
};

my $mode = shift @ARGV;
$mode{$mode}->(@ARGV);
PERL
)

# Every package in a fixed order; outputs of an earlier run inside IN_DIR are not packages. zel
# takes "*.zip" in any case, and so does this.
all=$(mktemp "${TMPDIR:-/tmp}/zel-hosts.XXXXXX")
trap 'rm -f "$all"' EXIT
(cd "$in_dir" && LC_ALL=C find . -type f -iname '*.zip' -print0) | LC_ALL=C sort -z >"$all"

planned=$(perl -e "$books" plan "$in_dir" "$out_dir" "$all" "$report" "$resume" "$list") ||
  { status=$?; exit $((status == 2 ? 2 : 1)); }
read -r _ sent <<<"$planned"
if [[ $resume == 0 ]]; then
  rm -f "$report" "$joblog" "$log"
  : >"$report"
fi

# On the host, in a work folder of its own that holds the package alone: zel converts that
# folder into the folder named by the job's number, which comes back whole. The job fails only
# when no report line came (a lost host, a missing zel), so that it runs again on another host.
remote="$zel convert . --output-dir {#} --json 2>/dev/null | grep '^{'"
remote+=" && rm -f {#}/zel-report.jsonl"

rm -rf "${out_dir:?}/$returns"
: >"$joblog"
if [[ $sent -gt 0 ]]; then
  mkdir -p "$out_dir/$returns"
  # Run from OUT_DIR: the path to return to is relative, so that no folder's name is read as
  # one of parallel's replacement strings.
  (cd "$out_dir" && parallel --will-cite -0 --arg-file "$list" --sshloginfile "$hosts" \
    --joblog "$joblog" --retries 3 --workdir ... --cleanup --transferfile {} \
    --return "$returns/./{#}" --tagstring '{#}' "$remote") 2>>"$log" |
    perl -e "$books" collect "$in_dir" "$out_dir" "$list" "$report" "$out_dir/$returns" \
      2>>"$log" || true
  rm -rf "${out_dir:?}/$returns"
fi

ended=0
perl -e "$books" summary "$in_dir" "$out_dir" "$all" "$report" || ended=$?
if [[ $ended -eq 3 ]]; then
  echo "lost packages run again with: $0 --resume --hosts ${hosts@Q} ${in_dir@Q} ${out_dir@Q}" >&2
  [[ -s $log ]] && { echo "the hosts said (from $log):" >&2; tail -n 5 "$log" >&2; }
fi
[[ $ended -eq 0 ]]
