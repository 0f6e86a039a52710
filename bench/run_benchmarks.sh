# Whole-process benchmark: kestrl against the floor program on boards of
# 10 000, 100 000 and 1 000 000 users, side by side in one run; then the
# peak RSS of both, and the per-record benchmark.
#
#   run_benchmarks.sh KESTRL FLOOR PEAK_RSS MAKE_DEMO_USERS [COUNT_ONE_USER_BENCH]
set -euo pipefail
KESTRL=$(realpath "$1") FLOOR=$(realpath "$2") PEAK_RSS=$(realpath "$3") MAKE_USERS=$(realpath "$4")
BENCH=${5:-}
command -v hyperfine >/dev/null || { echo "hyperfine is needed: apt-get install hyperfine"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-10s %12s %12s %7s %12s %12s\n' records kestrl_ms floor_ms ratio kestrl_KiB floor_KiB
for records in 10000 100000 1000000; do
  board="$work/$records"
  mkdir -p "$board"
  printf 'bench\r\nbench\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' > "$board/KESTRL.CFG"
  "$MAKE_USERS" "$board/USERS.DAT" "$records"
  runs=$((records >= 1000000 ? 15 : 40))
  (cd "$board" && hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/$records.json" \
     "$KESTRL" "$FLOOR USERS.DAT" > /dev/null)
  read -r kestrl_ms floor_ms < <(perl -MJSON::PP -e '
    local $/; my $r = decode_json(<STDIN>)->{results};
    printf "%.2f %.2f\n", $r->[0]{median} * 1000, $r->[1]{median} * 1000;' < "$work/$records.json")
  kestrl_rss=$(cd "$board" && "$PEAK_RSS" "$KESTRL")
  floor_rss=$(cd "$board" && "$PEAK_RSS" "$FLOOR" USERS.DAT)
  printf '%-10s %12s %12s %7s %12s %12s\n' "$records" "$kestrl_ms" "$floor_ms" \
    "$(perl -e "printf '%.3f', $kestrl_ms / $floor_ms")" "$kestrl_rss" "$floor_rss"
done

if [ -n "$BENCH" ]; then
  echo
  "$BENCH" --benchmark_min_time=1
fi
