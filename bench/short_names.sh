# The time of resolving a DOSBox short name in a directory of many long
# names of one stem (LongBoardNumber1, LongBoardNumber2 ...), which all
# share "LONGBO~1" to "LO~50000": kestrl --check with line 3 naming the short
# name of the name listed last, so that every name of the directory is
# numbered. For each size, the median wall time and the largest peak RSS of
# a few runs, and the growth from the first size to the last. Where dosbox is
# installed, DOSBox 0.74 itself then writes into the directories that some
# short names stand for (the first, a few in between, the last), and kestrl
# must resolve each to the same one.
#
#   short_names.sh KESTRL RUN_TIME [SIZE...]    (sizes 10000 20000 50000)
set -euo pipefail
KESTRL=$(realpath "$1") RUN_TIME=$(realpath "$2")
shift 2
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 20000 50000)
runs=${KESTRL_BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The short name of the n-th name that needs one, when all share one stem.
short_name() {
  local n=$1 tail="~$1"
  echo "LONGBOARD" | cut -c1-$((8 - ${#tail})) | tr -d '\n'
  echo "$tail"
}

# board_for DIR SHORT: a board in DIR/BOARD whose line 3 is C:\SHORT\.
board_for() {
  mkdir -p "$1/BOARD"
  printf 'Bench\r\nSysop\r\nC:\\%s\\\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' "$2" \
    > "$1/BOARD/KESTRL.CFG"
}

printf '%8s %10s %10s %9s  %s\n' names wall_ms cpu_ms peak_KiB "resolved to"
first_ms=
for size in "${sizes[@]}"; do
  drive="$work/c$size"
  mkdir -p "$drive"
  # Created in a shuffled order: the listing order is the file system's.
  seq 1 "$size" | shuf | sed 's/^/LongBoardNumber/' | (cd "$drive" && xargs mkdir)
  board_for "$drive" "$(short_name "$size")"
  walls=() cpu_max=0 rss_max=0
  for _ in $(seq "$runs"); do
    figures=$(cd "$drive/BOARD" && KESTRL_DRIVE_C="$drive" "$RUN_TIME" "$KESTRL" --check < /dev/null) || true
    read -r wall cpu rss <<< "$figures"
    walls+=("$wall")
    [ "$cpu" -gt "$cpu_max" ] && cpu_max=$cpu
    [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  done
  median=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  found=$(cd "$drive/BOARD" && KESTRL_DRIVE_C="$drive" "$KESTRL" --check < /dev/null |
            sed -n 's/^  user file .*(\([^ ]*\) is \([^)]*\)).*/\1 is \2/p' || true)
  printf '%8d %10d %10d %9d  %s\n' "$size" "$((median / 1000000))" "$((cpu_max / 1000000))" \
    "$rss_max" "${found:-nothing}"
  [ -n "$first_ms" ] || { first_ms=$median first_size=$size; }
  last_ms=$median last_size=$size
done
awk -v a="$first_ms" -v b="$last_ms" -v n="$first_size" -v m="$last_size" \
  'BEGIN { printf "growth from %d to %d names: %.2fx (%.1fx the names)\n", n, m, b / a, m / n }'

# DOSBox itself, on the largest directory: each probe written through a
# short name lands where kestrl resolves it.
command -v dosbox > /dev/null || { echo "dosbox is not installed: no comparison with DOSBox"; exit 0; }
size=${sizes[-1]}
drive="$work/c$size"
mkdir -p "$work/home" "$work/dosbox-cwd"
probes=(1 9 10 99 100 999 1000 $((size / 2)) $((size - 1)) "$size")
{ printf '[autoexec]\nmount c %s\n' "$drive"
  for n in "${probes[@]}"; do printf 'echo %s > C:\\%s\\PROBE.TXT\n' "$n" "$(short_name "$n")"; done
  printf 'exit\n'; } > "$work/probe.conf"
start=$(date +%s%N)
(cd "$work/dosbox-cwd" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work/home" \
   timeout 600 dosbox -conf "$work/probe.conf" > "$work/dosbox.log" 2>&1 < /dev/null) || true
echo "dosbox took $(( ($(date +%s%N) - start) / 1000000 )) ms for its probes"
mismatches=0
for n in "${probes[@]}"; do
  short=$(short_name "$n")
  written=$(grep -lx "$n"$'\r' "$drive"/*/PROBE.TXT 2>/dev/null | head -1)
  board_for "$drive" "$short"
  resolved=$(cd "$drive/BOARD" && KESTRL_DRIVE_C="$drive" "$KESTRL" --check < /dev/null |
               sed -n "s/^  user file .*($short is \([^)]*\)).*/\1/p" || true)
  if [ -n "$written" ] && [ "$(basename "$(dirname "$written")")" = "$resolved" ]; then
    echo "  $short: DOSBox and kestrl: $resolved"
  else
    echo "  $short: DOSBox wrote ${written:-nothing}, kestrl resolved ${resolved:-nothing}"
    mismatches=$((mismatches + 1))
  fi
done
[ "$mismatches" -eq 0 ] || { echo "$mismatches short names differ from DOSBox's"; exit 1; }
