# The real binary with its standard output redirected, on real files, with
# the date fixed by faketime: the console bytes, the display file and the
# exit status.
KESTRL=$(realpath "$1")
source "$(dirname "$0")/common.sh"
needs_tools faketime
export TZ=UTC

board="$WORK/board"
mkdir -p "$board"
{
  record '03-15-61 '
  record '08-20-43 '
  record '12-24-26 '
  record '         '
  record '\0\0\0\0\0\0\0\0\0'
  record '07/04/85 '
  record '01-01-50 '
  printf '%100s' "partial"
} > "$board/USERS.DAT"
cp "$board/USERS.DAT" "$WORK/users.before"
write_config "$board/KESTRL.CFG" "" "AGES"
cp "$board/KESTRL.CFG" "$WORK/config.before"

for day in 1993-08-20 2001-06-30 2026-12-23; do
  printf 'old and longer %4000s' "" > "$board/AGES.BBS"
  (cd "$board" && faketime "$day 12:00:00" "$KESTRL" > "$WORK/out" 2> "$WORK/err" < /dev/null)
  expect_equal "$day: exit status" 0 "$?"
  printf '%sCreating Display Screen: AGES.BBS\r\n' "$BANNER" > "$WORK/expected"
  expect_bytes "$day: console bytes" "$WORK/expected" "$WORK/out"
  expect_bytes "$day: display file" "$HERE/golden/board-$day.BBS" "$board/AGES.BBS"
  [ -s "$WORK/err" ] && fail "$day: something on stderr"
done
expect_bytes "user file untouched" "$WORK/users.before" "$board/USERS.DAT"
expect_bytes "configuration untouched" "$WORK/config.before" "$board/KESTRL.CFG"

# Display names of 55 and 56 characters: the second starts a fresh line.
dots=$(printf '.\\%.0s' $(seq 23))
for base in "${dots}AGES1" "${dots}AGES12"; do
  write_config "$board/KESTRL.CFG" "" "$base"
  (cd "$board" && faketime "1993-08-20 12:00:00" "$KESTRL" > "$WORK/out" < /dev/null)
  expect_equal "${#base}: exit status" 0 "$?"
  if [ ${#base} -eq 51 ]; then
    printf '%sCreating Display Screen: %s.BBS\r\n' "$BANNER" "$base" > "$WORK/expected"
  else
    printf '%sCreating Display Screen: \r\n%s.BBS\r\n' "$BANNER" "$base" > "$WORK/expected"
  fi
  expect_bytes "display name of $((${#base} + 4))" "$WORK/expected" "$WORK/out"
done

# A failure in the display step comes after the whole progress line.
write_config "$board/KESTRL.CFG" "" 'C:\NOWHERE\AGES'
(cd "$board" && "$KESTRL" > "$WORK/out" 2> "$WORK/err" < /dev/null)
expect_equal "missing display directory: exit status" 76 "$?"
printf 'kestrl: /NOWHERE/AGES.BBS: No such file or directory (error 76)\n' > "$WORK/expected"
expect_bytes "missing display directory: stderr" "$WORK/expected" "$WORK/err"
printf '%sCreating Display Screen: C:\\NOWHERE\\AGES.BBS\r\n\r\n%s\r\n' \
  "$BANNER" "$(report_line "Path not found" 00B8)" > "$WORK/expected"
expect_bytes "missing display directory: console bytes" "$WORK/expected" "$WORK/out"

# A title too long to centre is written from column 1.
title=$(printf 'T%.0s' $(seq 74))
write_config "$board/KESTRL.CFG" "" "AGES" "$title"
(cd "$board" && "$KESTRL" > /dev/null < /dev/null)
expect_equal "title of 74: exit status" 0 "$?"
expect_equal "title of 74: line 2" "$title" "$(sed -n 2p "$board/AGES.BBS" | tr -d '\r')"

# No configuration: error 53, reported into the redirected output.
empty="$WORK/empty"
mkdir -p "$empty"
(cd "$empty" && "$KESTRL" > "$WORK/out" 2> "$WORK/err" < /dev/null)
expect_equal "no configuration: exit status" 53 "$?"
printf 'kestrl: %s/KESTRL.CFG: No such file or directory (error 53)\n' "$empty" > "$WORK/expected"
expect_bytes "no configuration: stderr" "$WORK/expected" "$WORK/err"
# Its standard error the journal's stream (systemd names it in
# JOURNAL_STREAM): the line at warning priority.
: > "$WORK/journal"
(cd "$empty" && JOURNAL_STREAM=$(stat -c '%d:%i' "$WORK/journal") "$KESTRL" > /dev/null 2>> "$WORK/journal" < /dev/null)
printf '<4>kestrl: %s/KESTRL.CFG: No such file or directory (error 53)\n' "$empty" > "$WORK/expected"
expect_bytes "no configuration: stderr to the journal" "$WORK/expected" "$WORK/journal"
printf '%s\r\n%s\r\n' "$BANNER" "$(report_line "File not found" 0047)" > "$WORK/expected"
expect_bytes "no configuration: console bytes" "$WORK/expected" "$WORK/out"
[ -z "$(ls -A "$empty")" ] || fail "no configuration: files were left behind"

finish
