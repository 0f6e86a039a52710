# The memory of kestrl --check and of the run on large files: peak RSS and
# wall time of each.
# - a KESTRL.CFG of 1 GiB (sparse: zero bytes, which the line reader drops,
#   so that both read it to its end and end with 62);
# - a --dosbox-conf of 1 GiB (sparse: one line of zero bytes, which DOSBox
#   passes over) and one of 200 MB made of a DOSBox configuration's lines
#   (its [autoexec] first, then other sections' lines, some of 1 MiB), on a
#   board that the file's mount line gives its C: drive: both read the file
#   to its end and end 0.
#
#   check_memory.sh KESTRL RUN_TIME [MEGABYTES]   (of the made file, 200)
set -euo pipefail
KESTRL=$(realpath "$1") RUN_TIME=$(realpath "$2")
megabytes=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A board of DOS paths on C:, whose user file is empty.
mkdir -p "$work/c/BOARD"
printf 'Bench\r\nSysop\r\nC:\\BOARD\\\r\nC:\\BOARD\\AGES\r\nHeading\r\nFooter\r\nTitle\r\n' \
  > "$work/c/BOARD/KESTRL.CFG"
: > "$work/c/BOARD/USERS.DAT"
truncate -s 1G "$work/sparse.conf"
{ printf '[autoexec]\nmount c %s/c\nc:\ncd board\n' "$work"
  python3 - "$megabytes" <<'PYTHON'
import sys
out = sys.stdout.buffer
block = (b"[sdl]\nfullscreen=false\noutput=surface\n# a comment line of the file\n"
         b"[dosbox]\nmemsize=16\n[cpu]\ncore=auto\ncycles=auto\n") * 1000
long = b"# " + b"x" * (1 << 20) + b"\n"
size = int(sys.argv[1]) * 1000 * 1000
written = 0
while written < size:
    for piece in (block, long):
        out.write(piece)
        written += len(piece)
PYTHON
} > "$work/made.conf"

printf '%-36s %8s %10s %9s\n' what status wall_ms peak_KiB
# measure WHAT DIRECTORY ARGUMENTS...
measure() {
  local what=$1 directory=$2 figures status
  shift 2
  set +e
  figures=$(cd "$directory" && "$RUN_TIME" "$KESTRL" "$@" < /dev/null)
  status=$?
  set -e
  read -r wall _ rss <<< "$figures"
  printf '%-36s %8s %10d %9s\n' "$what" "$status" "$((wall / 1000000))" "$rss"
}

mkdir -p "$work/cfg"
truncate -s 1G "$work/cfg/KESTRL.CFG"
measure "KESTRL.CFG 1 GiB, --check" "$work/cfg" --check
measure "KESTRL.CFG 1 GiB, run" "$work/cfg"
for conf in sparse made; do
  size=$(( $(stat -c %s "$work/$conf.conf") / 1000000 ))
  for mode in --check run; do
    arguments=("--dosbox-conf=$work/$conf.conf")
    [ "$mode" = run ] || arguments+=("$mode")
    # The sparse file mounts nothing: C: is then the board's own directory.
    [ "$conf" = sparse ] && export KESTRL_DRIVE_C="$work/c" || unset KESTRL_DRIVE_C
    measure "--dosbox-conf $conf ${size} MB, ${mode#--}" "$work/c/BOARD" "${arguments[@]}"
  done
done
