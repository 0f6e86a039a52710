# The memory of kestrl --check and of the run on a configuration of 1 GiB
# (sparse: zero bytes, which the line reader drops, so that both read it to
# its end and end with 62): peak RSS and wall time of each.
#
#   check_memory.sh KESTRL RUN_TIME
set -euo pipefail
KESTRL=$(realpath "$1") RUN_TIME=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
truncate -s 1G "$work/KESTRL.CFG"
printf '%-8s %8s %10s %9s\n' mode status wall_ms peak_KiB
for mode in --check run; do
  arguments=()
  [ "$mode" = run ] || arguments=("$mode")
  set +e
  figures=$(cd "$work" && "$RUN_TIME" "$KESTRL" "${arguments[@]}" < /dev/null)
  status=$?
  set -e
  read -r wall _ rss <<< "$figures"
  printf '%-8s %8s %10d %9s\n' "$mode" "$status" "$((wall / 1000000))" "$rss"
done
