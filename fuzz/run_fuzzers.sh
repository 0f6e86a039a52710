# Runs each fuzz target for SECONDS on a scratch copy of its seed corpus.
#   run_fuzzers.sh SECONDS BINARY_DIR CORPUS_DIR TARGET...
set -euo pipefail
seconds=$1 binaries=$2 corpus=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "$@"; do
  mkdir -p "$scratch/$target"
  cp -r "$corpus/$target/." "$scratch/$target/"
  echo "== $target, ${seconds}s"
  (cd "$scratch" && "$binaries/$target" -max_total_time="$seconds" -print_final_stats=1 \
     -timeout=10 -rss_limit_mb=2048 "$scratch/$target" 2>&1 | grep -E "stat::number_of_executed_units|ERROR|SUMMARY|Done" || true)
  # Any one of them: ls of the three fails when one kind is missing.
  if compgen -G "$scratch/crash-*" > /dev/null || compgen -G "$scratch/timeout-*" > /dev/null ||
     compgen -G "$scratch/leak-*" > /dev/null; then
    echo "$target found a failing input"
    exit 1
  fi
done
