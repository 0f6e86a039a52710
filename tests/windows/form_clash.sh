# A form or the log over one of the board's files under another of its
# names, on Windows: a hard link of USERS.DAT or KESTRL.CFG, the short name
# of the board's long-named directory (C:\LONGBO~1\USERS.DAT for
# C:\LongBoardName\USERS.DAT), a display file not written yet or another
# form's file named through it, and the board entered by that short name:
# status 2 with one line on the standard error, in the run and in --check,
# and every file of the board as it was. A form of its own is written.
# Wine makes short names of its own (LONG~U2L rather than LONGBO~1): the
# one it gives is asked of its dir /x. Where it gives none, the short-name
# cases are left out and said so.
#   form_clash.sh KESTRL.exe MAKE_USERS.exe
EXE=$(realpath "$1")
KESTRL=$EXE
MAKE_USERS=$(realpath "$2")
source "$(dirname "$0")/../e2e/common.sh"

board="$WINEPREFIX/drive_c/LongBoardName"
mkdir -p "$board"
"$MAKE_USERS" "$board/USERS.DAT" 50
write_config "$board/KESTRL.CFG" "" AGES
ln "$board/USERS.DAT" "$board/LINK.DAT"
ln "$board/KESTRL.CFG" "$board/SECOND"
cp "$EXE" "$WINEPREFIX/drive_c/kestrl.exe"

short=$(wine cmd /c dir /x 'C:\' < /dev/null 2> /dev/null | tr -d '\r' |
          awk '$NF == "LongBoardName" && $(NF-1) ~ /~/ { print $(NF-1) }')

snapshot() {
  (cd "$board" && find . -type f -print0 | sort -z | xargs -0 md5sum && ls -lA --time-style=+%s.%N .)
}
snapshot > "$WORK/before"

# expect_refused LABEL: the last run and its --check (in $WORK/check-status)
# ended with 2, one line naming the option, and nothing changed.
expect_refused() {
  expect_equal "$1: exit status" 2 "$status"
  expect_equal "$1: lines on the standard error" 1 "$(wc -l < "$WORK/err")"
  grep -q '^kestrl: --' "$WORK/err" || fail "$1: the line names no option: $(cat "$WORK/err")"
  expect_equal "$1: --check's status" 2 "$(cat "$WORK/check-status")"
  snapshot > "$WORK/after"
  cmp -s "$WORK/before" "$WORK/after" ||
    fail "$1: a file changed: $(diff "$WORK/before" "$WORK/after" | head -3)"
}

# In the board's directory (C:\LongBoardName to the run).
cases=$'--json=LINK.DAT\n--json=C:\\LongBoardName\\LINK.DAT\n--asc=SECOND\n--log=LINK.DAT'
if [ -n "$short" ]; then
  cases+=$'\n'"--json=C:\\$short\\USERS.DAT"
  cases+=$'\n'"--html=C:\\$short\\KESTRL.CFG"
  cases+=$'\n'"--ans=C:\\$short\\AGES.BBS"
  cases+=$'\n'"--ans=C:\\LongBoardName\\X.ANS --asc=C:\\$short\\x.ans"
  cases+=$'\n'"--log=C:\\$short\\USERS.DAT"
  cases+=$'\n'"--log=C:\\$short\\AGES.BBS"
  cases+=$'\n'"--json=C:\\LongBoardName\\X.JSN --log=C:\\$short\\X.JSN"
else
  echo "wine gives C:\\LongBoardName no short name: its cases are left out"
fi
while read -r -a arguments; do
  (cd "$board" && "$KESTRL" --check "${arguments[@]}" > /dev/null 2>&1 < /dev/null)
  echo $? > "$WORK/check-status"
  (cd "$board" && "$KESTRL" "${arguments[@]}" > "$WORK/out" 2> "$WORK/err" < /dev/null)
  status=$?
  expect_refused "${arguments[*]}"
done <<< "$cases"

# Entered by its short name, as cmd's cd /d C:\LONGBO~1 enters it: the
# display file not there yet is named by the long one.
if [ -n "$short" ]; then
  for mode in --check ""; do
    wine cmd /c "cd /d C:\\$short && C:\\kestrl.exe $mode --json=C:\\LongBoardName\\AGES.BBS" \
      > "$WORK/out" 2> "$WORK/err" < /dev/null
    status=$?
    if [ -n "$mode" ]; then
      echo "$status" > "$WORK/check-status"
    else
      tr -d '\r' < "$WORK/err" > "$WORK/err.lf" && mv "$WORK/err.lf" "$WORK/err"
      expect_refused "entered as C:\\$short"
    fi
  done
fi

# A place of its own: written, beside the display file.
(cd "$board" && "$KESTRL" --json=AGES.JSN > /dev/null 2>&1 < /dev/null)
expect_equal "a form of its own: exit status" 0 "$?"
[ -s "$board/AGES.JSN" ] && [ -s "$board/AGES.BBS" ] || fail "a form of its own: not written"
finish
