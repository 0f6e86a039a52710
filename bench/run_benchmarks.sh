# Whole-process benchmark: kestrl against the floor program on boards of
# 10 000, 100 000 and 1 000 000 users, in pairs of runs one after the other
# (wall time, CPU time, peak RSS), then the user-space instructions per
# record of both (callgrind), and the per-record benchmark.
#
#   run_benchmarks.sh KESTRL FLOOR RUN_TIME MAKE_DEMO_USERS [COUNT_ONE_USER_BENCH]
#
# With KESTRL_BENCH_ONLY=instructions only the instruction counts are taken.
set -euo pipefail
KESTRL=$(realpath "$1") FLOOR=$(realpath "$2") RUN_TIME=$(realpath "$3") MAKE_USERS=$(realpath "$4")
BENCH=${5:-}
only=${KESTRL_BENCH_ONLY:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_board() {
  mkdir -p "$work/$1"
  printf 'bench\r\nbench\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' > "$work/$1/KESTRL.CFG"
  [ -e "$work/$1/USERS.DAT" ] || "$MAKE_USERS" "$work/$1/USERS.DAT" "$1"
}

# instructions RECORDS COMMAND...: user-space instructions of a whole run.
instructions() {
  local records=$1
  shift
  (cd "$work/$records" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
     > /dev/null 2> "$work/callgrind.log" < /dev/null)
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log"
}

# paired RECORDS RUNS: runs the floor and kestrl one after the other RUNS
# times (after 3 of each to warm the caches) and prints the median wall
# times, the median of the runs' ratios, the CPU time per record that kestrl
# spends beyond the floor (median, user and system), and the largest peak
# RSS of each.
paired() {
  (cd "$work/$1" && perl -e '
    my ($records, $runs, $runTime, $kestrl, $floor) = @ARGV;
    sub run { open(my $p, "-|", $runTime, @_) or die; my ($wall, $cpu, $rss) = split " ", <$p>;
              close $p or die "@_ failed\n"; return ($wall, $cpu, $rss) }
    sub most { my $m = 0; for (@_) { $m = $_ if $_ > $m } return $m }
    sub median { my @s = sort { $a <=> $b } @_; return $s[$#s / 2] }
    for (1 .. 3) { run($floor, "USERS.DAT"); run($kestrl) }
    my (@k, @f, @ratio, @cpu, @krss, @frss);
    for (1 .. $runs) {
      my ($fw, $fc, $fr) = run($floor, "USERS.DAT");
      my ($kw, $kc, $kr) = run($kestrl);
      push @f, $fw; push @k, $kw; push @ratio, $kw / $fw; push @cpu, ($kc - $fc) / $records;
      push @frss, $fr; push @krss, $kr;
    }
    printf "%.2f %.2f %.3f %.1f %d %d\n", median(@k) / 1e6, median(@f) / 1e6, median(@ratio),
      median(@cpu), most(@krss), most(@frss);
  ' "$1" "$2" "$RUN_TIME" "$KESTRL" "$FLOOR")
}

if [ "$only" != instructions ]; then
  printf '%-10s %10s %10s %7s %13s %11s %10s\n' records kestrl_ms floor_ms ratio \
    cpu_ns/record kestrl_KiB floor_KiB
  for records in 10000 100000 1000000; do
    make_board "$records"
    runs=$((records >= 1000000 ? 21 : 51))
    read -r kestrl_ms floor_ms ratio cpu_ns kestrl_rss floor_rss < <(paired "$records" "$runs")
    printf '%-10s %10s %10s %7s %13s %11s %10s\n' "$records" "$kestrl_ms" "$floor_ms" "$ratio" \
      "$cpu_ns" "$kestrl_rss" "$floor_rss"
  done
  echo
fi

if command -v valgrind >/dev/null; then
  # Counted, not timed: the same on every run of the same binary and files.
  for records in 10000 100000; do make_board "$records"; done
  k10=$(instructions 10000 "$KESTRL")
  k100=$(instructions 100000 "$KESTRL")
  f10=$(instructions 10000 "$FLOOR" USERS.DAT)
  f100=$(instructions 100000 "$FLOOR" USERS.DAT)
  perl -e "printf \"instructions per record (100 000 less 10 000 records, / 90 000): kestrl %.1f, floor %.1f, kestrl beyond the floor %.1f\n\",
    ($k100 - $k10) / 90000, ($f100 - $f10) / 90000, (($k100 - $k10) - ($f100 - $f10)) / 90000"
  # With records left out, the same ones on both boards: the sysop and ten.
  leave=--leave-out=1,5001-5010
  l10=$(instructions 10000 "$KESTRL" "$leave")
  l100=$(instructions 100000 "$KESTRL" "$leave")
  perl -e "printf \"with $leave: kestrl %.1f, kestrl beyond the floor %.1f\n\",
    ($l100 - $l10) / 90000, (($l100 - $l10) - ($f100 - $f10)) / 90000"
else
  echo "valgrind is not installed: no instruction counts"
fi

if [ -n "$BENCH" ] && [ "$only" != instructions ]; then
  echo
  "$BENCH" --benchmark_min_time=1
fi
