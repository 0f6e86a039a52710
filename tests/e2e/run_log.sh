# --log on the real binary: each run adds one line (good, failed, refused),
# LF-ended, in one write; the log never goes over a board file, nor into
# anything but a file (a pipe is not waited on, /proc takes nothing); a log
# that cannot be written is said on the standard error and the run's status
# stands; --check adds nothing. As root, on a board of nobody: the log is
# written as nobody, and one that nobody may not write is not written.
#   run_log.sh KESTRL MAKE_USERS
KESTRL=$(realpath "$1")
MAKE_USERS=$(realpath "$2")
source "$(dirname "$0")/common.sh"
needs_tools faketime

board="$WORK/board"
mkdir -p "$board"
"$MAKE_USERS" "$board/USERS.DAT" 30 7
write_config "$board/KESTRL.CFG" "" AGES

# at MOMENT ARGUMENTS...: kestrl in the board at MOMENT (local time UTC), the
# clock standing still there, so that a slow machine logs the same second.
at() {
  local moment=$1
  shift
  (cd "$board" && TZ=UTC faketime -f "$moment" timeout 20 "$KESTRL" "$@" > "$WORK/out" 2> "$WORK/err" \
     < /dev/null)
  status=$?
}

# A good run, a failed one, a refused form: three lines, in order.
at '2026-12-23 04:30:05' --log=KESTRL.LOG
expect_equal "good run: exit status" 0 "$status"
expect_equal "good run: nothing on the standard error" "" "$(cat "$WORK/err")"
mv "$board/KESTRL.CFG" "$board/KESTRL.OFF"
at '2026-12-24 04:30:00' --log="$board/KESTRL.LOG"
expect_equal "no configuration: exit status" 53 "$status"
mv "$board/KESTRL.OFF" "$board/KESTRL.CFG"
at '2026-12-25 04:30:00' --json=USERS.DAT --log=KESTRL.LOG
expect_equal "form over the user file: exit status" 2 "$status"
lines=$(cat "$board/KESTRL.LOG")
grep -c '' "$board/KESTRL.LOG" | grep -qx 3 || fail "three runs, $(grep -c '' "$board/KESTRL.LOG") lines"
LC_ALL=C grep -q $'\r' "$board/KESTRL.LOG" && fail "a CR in the log"
sed -n 1p "$board/KESTRL.LOG" | grep -qE \
  '^2026-12-23 04:30:05 status 0: records 30, left out 0, unreadable 0, counts( [0-9]+){12}$' ||
  fail "the good run's line: $(sed -n 1p <<< "$lines")"
counts=$(sed -n '1s/.*counts //p' "$board/KESTRL.LOG" | tr ' ' '+')
expect_equal "the good run's counts add up to its records" 30 "$((counts))"
expect_equal "the failed run's line" \
  "2026-12-24 04:30:00 status 53: $board/KESTRL.CFG: No such file or directory (error 53)" \
  "$(sed -n 2p "$board/KESTRL.LOG")"
expect_equal "the refused form's line" \
  "2026-12-25 04:30:00 status 2: --json=USERS.DAT names the user file, $board/USERS.DAT: a form is never written over it (error 2)" \
  "$(sed -n 3p "$board/KESTRL.LOG")"

# Each line is one write, with O_APPEND.
if can_strace; then
  (cd "$board" && strace -e trace=openat,write,close -o "$WORK/trace" "$KESTRL" --log=KESTRL.LOG \
     > /dev/null 2>&1 < /dev/null)
  grep -E 'openat\(.*"KESTRL.LOG".*O_APPEND' "$WORK/trace" > /dev/null ||
    fail "the log is not opened to append: $(grep KESTRL.LOG "$WORK/trace")"
  # The writes to the log's descriptor between its open and its close.
  writes=$(awk '/openat\(.*"KESTRL.LOG"/ { split($0, r, "= "); fd = r[2]; next }
                fd != "" && $0 ~ "^write\\(" fd ", " { n++ }
                fd != "" && $0 ~ "^close\\(" fd "\\)" { fd = "" }
                END { print n + 0 }' "$WORK/trace")
  expect_equal "writes to the log" 1 "$writes"
fi

# Never over a board file, in the run or the check; nothing changes.
ln "$board/KESTRL.CFG" "$board/SECOND"
ln -s USERS.DAT "$board/LINK"
snapshot() { (cd "$board" && find . -type f -print0 | sort -z | xargs -0 md5sum; ls -lA --time-style=+%s.%N .); }
snapshot > "$WORK/before"
for log in KESTRL.CFG kestrl.cfg SECOND LINK ./sub/../USERS.DAT AGES.BBS; do
  mkdir -p "$board/sub"
  for check in "" --check; do
    at '2026-12-26 04:30:00' $check --log="$log"
    expect_equal "--log=$log $check: exit status" 2 "$status"
    if [ -n "$check" ]; then
      said=$(grep -- "^  --log=$log names the .*: the log is never written over it$" "$WORK/out")
    else
      said=$(grep -- "^kestrl: --log=$log names the .*: the log is never written over it (error 2)$" \
               "$WORK/err")
    fi
    [ -n "$said" ] || fail "--log=$log $check: $(cat "$WORK/err") $(grep -- --log "$WORK/out")"
  done
  rmdir "$board/sub"
done
snapshot > "$WORK/after"
cmp -s "$WORK/before" "$WORK/after" || fail "a board file changed: $(diff "$WORK/before" "$WORK/after" | head -3)"
rm "$board/SECOND" "$board/LINK"

# Only a file: a directory, a pipe (no reader, not waited on), /proc.
mkfifo "$WORK/pipe"
mkdir -p "$WORK/logs"
for log in "$WORK/logs" "$WORK/pipe" /proc/self/comm "$WORK/none/K.LOG"; do
  at '2026-12-27 04:30:00' --log="$log"
  expect_equal "--log=$log: exit status" 0 "$status"
  grep -q "^kestrl: the log was not written: $log: .* (error 7[56])$" "$WORK/err" ||
    fail "--log=$log: $(cat "$WORK/err")"
done

# The check names the log and adds nothing to it.
before=$(md5sum < "$board/KESTRL.LOG")
at '2026-12-28 04:30:00' --check --log=KESTRL.LOG
grep -q "^  log  *$board/KESTRL.LOG  (a run adds its line)$" "$WORK/out" || fail "--check: $(grep log "$WORK/out")"
expect_equal "--check: the log unchanged" "$before" "$(md5sum < "$board/KESTRL.LOG")"

# As root on a board of nobody: written as nobody, and not where nobody may not.
if [ "$(id -u)" -eq 0 ] && getent passwd nobody > /dev/null; then
  chmod 755 "$WORK"
  rm -f "$board/KESTRL.LOG"
  chown -R nobody: "$board"
  mkdir -p "$WORK/rootonly" && chmod 700 "$WORK/rootonly"
  at '2026-12-29 04:30:00' --log=KESTRL.LOG
  expect_equal "nobody's board: exit status" 0 "$status"
  expect_equal "nobody's board: the log's owner" nobody "$(stat -c %U "$board/KESTRL.LOG")"
  at '2026-12-29 04:31:00' --log="$WORK/rootonly/K.LOG"
  expect_equal "a log nobody may not write: exit status" 0 "$status"
  expect_equal "a log nobody may not write: the line" \
    "kestrl: the log was not written: $WORK/rootonly/K.LOG: Permission denied (error 75)" "$(cat "$WORK/err")"
  [ -e "$WORK/rootonly/K.LOG" ] && fail "a log nobody may not write was written"
fi
finish
