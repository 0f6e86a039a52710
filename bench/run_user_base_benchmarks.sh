# Each user base reader against its floor (user_base_floor.cpp) at 100 000
# users, in pairs of runs one right after the other (3 pairs to warm the
# caches, then 31): the median wall times, the median of the pairs' ratios,
# the time per user beyond a run's fixed cost of each (the 100 000 users'
# median less the 10 000's, over 90 000), and the peak RSS of kestrl at
# 10 000 and 100 000 users (flat when the memory does not grow with the
# users).
#
#   run_user_base_benchmarks.sh KESTRL FLOOR RUN_TIME MAKE_USER_BASES
set -euo pipefail
KESTRL=$(realpath "$1") FLOOR=$(realpath "$2") RUN_TIME=$(realpath "$3") MAKE=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for users in 10000 100000; do
  mkdir -p "$work/$users"
  "$MAKE" "$work/$users" "$users" > "$work/$users/files.txt"
  printf 'a\r\nb\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' > "$work/$users/KESTRL.CFG"
done

# The record length of each kind, for the floor (0 for lines, sqlite).
length_of() {
  case "$1" in
    default) echo 256 ;; synchronet) echo 0 ;; enigma) echo sqlite ;; mystic) echo 1536 ;;
    wwiv) echo 1024 ;; renegade) echo 604 ;; telegard) echo 893 ;; maximus) echo 460 ;;
    remoteaccess) echo 1016 ;; layout:*) echo 128 ;;
  esac
}

printf '%-26s %10s %10s %7s %9s %9s %7s %10s %10s\n' kind kestrl_ms floor_ms ratio \
  kestrl_ns floor_ns ratio KiB_10000 KiB_100000
while read -r kind file; do
  [ "$kind" = default ] && continue  # its own benchmark: run_benchmarks.sh
  (cd "$work/100000" && perl -e '
    my ($runTime, $kestrl, $floor, $kind, $length, $big, $small) = @ARGV;
    my @floor = ($floor, $length, $big);
    my @kestrl = ($kestrl, "--users=$kind:$big");
    my @floorSmall = ($floor, $length, $small);
    my @kestrlSmall = ($kestrl, "--users=$kind:$small");
    sub run { open(my $p, "-|", $runTime, @_) or die; my ($wall, $cpu, $rss) = split " ", <$p>;
              close $p or die "@_ failed\n"; return ($wall, $cpu, $rss) }
    sub median { my @s = sort { $a <=> $b } @_; return $s[$#s / 2] }
    sub most { my $m = 0; for (@_) { $m = $_ if $_ > $m } return $m }
    for (1 .. 3) { run(@floor); run(@kestrl); run(@floorSmall); run(@kestrlSmall) }
    my (@k, @f, @ks, @fs, @ratio, @rss, @rssSmall);
    for (1 .. 31) {
      my ($fw) = run(@floor);
      my ($kw, $kc, $kr) = run(@kestrl);
      my ($fsw) = run(@floorSmall);
      my ($ksw, $ksc, $ksr) = run(@kestrlSmall);
      push @f, $fw; push @k, $kw; push @ratio, $kw / $fw; push @rss, $kr;
      push @fs, $fsw; push @ks, $ksw; push @rssSmall, $ksr;
    }
    my $kPer = (median(@k) - median(@ks)) / 90000;
    my $fPer = (median(@f) - median(@fs)) / 90000;
    printf "%-26s %10.2f %10.2f %7.3f %9.1f %9.1f %7.2f %10d %10d\n", $kind, median(@k) / 1e6,
      median(@f) / 1e6, median(@ratio), $kPer, $fPer, $kPer / $fPer, most(@rssSmall), most(@rss);
  ' "$RUN_TIME" "$KESTRL" "$FLOOR" "$kind" "$(length_of "$kind")" "$work/100000/$file" \
    "$work/10000/$file")
done < "$work/100000/files.txt"
