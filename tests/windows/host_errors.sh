# The Windows build on real files under wine: the error numbers of broken
# boards are Linux's, a screen that another program holds is tried again
# for a while and then refused with 70, whole and with nothing left beside
# it, and the host's own device names and missing drives are refused.
#   host_errors.sh KESTRL.exe MAKE_USERS.exe HOLD_OPEN.exe
KESTRL=$(realpath "$1")
HOLD=$(realpath "$3")
source "$(dirname "$0")/../e2e/common.sh"
HOLD=$(emulated "$HOLD")
board="$WORK/board"
mkdir -p "$board"
banner=$'\r\nKestrelbundhaven v1.0                    08-20-93\r\nCounts the users of a board in twelve age groups.\r\n\r\n'
{ record '03-15-61 '; record '08-20-43 '; } > "$board/USERS.DAT"

run() {
  (cd "$board" && "$KESTRL" > "$WORK/out" 2> "$WORK/err" < /dev/null)
  status=$?
}

# expect_report LABEL NUMBER MESSAGE SITE [BEFORE]: the status and the
# whole stream (BEFORE: what the run says before the report).
expect_report() {
  expect_equal "$1: exit status" "$2" "$status"
  printf '%s%s\r\n%s in module KESTRL   at address 1F3A:%s\r\n' "$banner" "${5:-}" "$3" "$4" \
    > "$WORK/expected"
  expect_bytes "$1: console bytes" "$WORK/expected" "$WORK/out"
}

# Nothing but the board's own files is left in the board directory.
expect_only() {
  expect_equal "$1: the board's files" "$2" "$(cd "$board" && ls | tr '\n' ' ')"
}

run
expect_report "missing configuration" 53 "File not found" 0047
expect_only "missing configuration" "USERS.DAT "

write_config "$board/KESTRL.CFG" 'NODIR\' AGES
run
expect_report "missing user directory" 76 "Path not found" 0075

write_config "$board/KESTRL.CFG" "" AGES
printf 'old screen' > "$board/AGES.BBS"
chmod a-w "$board/AGES.BBS"  # wine's read-only attribute
run
creating=$'Creating Display Screen: AGES.BBS\r\n'
expect_report "read-only screen" 75 "Path/File access error" 00B8 "$creating"
expect_equal "read-only screen: kept" "old screen" "$(cat "$board/AGES.BBS")"
expect_only "read-only screen" "AGES.BBS KESTRL.CFG USERS.DAT "
chmod u+w "$board/AGES.BBS"

# hold MILLISECONDS [write]: another program holds AGES.BBS, sharing only
# reading (write: reading and writing, so that only the replace is refused).
hold() {
  rm -f "$WORK/held"
  "$HOLD" "$board\\AGES.BBS" "$@" > "$WORK/held" &
  holder=$!
  for _ in $(seq 100); do
    grep -q held "$WORK/held" 2>/dev/null && return
    sleep 0.1
  done
  fail "the holder never held the screen"
}
hold 8000
start=$(date +%s%N)
run
elapsed=$((($(date +%s%N) - start) / 1000000))
expect_report "held screen" 70 "Permission denied" 00B8 "$creating"
[ "$elapsed" -ge 2000 ] || fail "held screen: refused after $elapsed ms, before the 2 s of retries"
expect_equal "held screen: kept whole" "old screen" "$(cat "$board/AGES.BBS")"
expect_only "held screen" "AGES.BBS KESTRL.CFG USERS.DAT "
wait "$holder"

# Held so that the new screen can be made but not put in its place: the
# replace is tried again, and nothing is left beside the old screen.
hold 8000 write
run
expect_report "screen held against the replace" 70 "Permission denied" 00B8 "$creating"
expect_equal "screen held against the replace: kept whole" "old screen" "$(cat "$board/AGES.BBS")"
expect_only "screen held against the replace" "AGES.BBS KESTRL.CFG USERS.DAT "
wait "$holder"

hold 600
run
expect_equal "screen held for a moment: exit status" 0 "$status"
grep -q "Our callers by age" "$board/AGES.BBS" || fail "screen held for a moment: not replaced"
expect_only "screen held for a moment" "AGES.BBS KESTRL.CFG USERS.DAT "
wait "$holder"

# The host's device names and a drive that is not there (wine has C: and Z:).
for screen in 'NUL' 'COM1' 'aux' 'Q:\AGES' 'COM0' 'LPT0' $'COM\xC2\xB9'; do
  write_config "$board/KESTRL.CFG" "" "$screen"
  run
  expect_equal "display file $screen: exit status" 68 "$status"
done
expect_only "device names" "AGES.BBS KESTRL.CFG USERS.DAT "

# A board named by this computer's own drive letters: --check has nothing
# to say about them.
mkdir -p "$WINEPREFIX/drive_c/BOARD"
cp "$board/USERS.DAT" "$WINEPREFIX/drive_c/BOARD/"
write_config "$board/KESTRL.CFG" 'C:\BOARD\' 'C:\BOARD\AGES'
(cd "$board" && "$KESTRL" --check > "$WORK/out" 2>&1 < /dev/null)
expect_equal "check with C:\BOARD\: exit status" 0 "$?"
grep -qi "drive" "$WORK/out" && fail "check with C:\BOARD\: a drive warning: $(grep -i drive "$WORK/out")"

# A drive letter set for a directory still maps it.
mkdir -p "$WORK/drive-d"
write_config "$board/KESTRL.CFG" "" 'D:\AGES'
(cd "$board" && KESTRL_DRIVE_D="Z:${WORK//\//\\}\\drive-d" "$KESTRL" > "$WORK/out" 2>&1 < /dev/null)
expect_equal "KESTRL_DRIVE_D: exit status" 0 "$?"
[ -s "$WORK/drive-d/AGES.BBS" ] || fail "KESTRL_DRIVE_D: no screen in its directory"
finish
