# The memory for texts, on the real binary: a configuration line longer than
# a text can be ends the run with error 5; seven lines that together do not
# fit end it with error 14.
KESTRL=$(realpath "$1")
source "$(dirname "$0")/common.sh"

board="$WORK/board"
mkdir -p "$board"

{ printf 'one\r\ntwo\r\n'; head -c 32768 /dev/zero | tr '\0' 'x'; printf '\r\n'; } > "$board/KESTRL.CFG"
(cd "$board" && "$KESTRL" > "$WORK/out" < /dev/null)
expect_equal "line of 32768: exit status" 5 "$?"
printf '%s\r\n%s\r\n' "$BANNER" "$(report_line "Illegal function call" 0047)" > "$WORK/expected"
expect_bytes "line of 32768: report" "$WORK/expected" "$WORK/out"

: > "$board/KESTRL.CFG"
for line in 1 2 3 4 5 6 7; do
  { head -c 9000 /dev/zero | tr '\0' 'y'; printf '\r\n'; } >> "$board/KESTRL.CFG"
done
(cd "$board" && "$KESTRL" > "$WORK/out" < /dev/null)
expect_equal "seven lines of 9000: exit status" 14 "$?"
printf '%s\r\n%s\r\n' "$BANNER" "$(report_line "Out of string space" 0047)" > "$WORK/expected"
expect_bytes "seven lines of 9000: report" "$WORK/expected" "$WORK/out"

# A line of exactly 32767 still reads; joined with its colour code it is too
# long, and the old display screen stays.
{ printf '\r\n\r\n\r\nAGES\r\n'; head -c 32767 /dev/zero | tr '\0' 'h'; printf '\r\nF\r\nT\r\n'; } > "$board/KESTRL.CFG"
printf 'old screen' > "$board/AGES.BBS"
(cd "$board" && "$KESTRL" > /dev/null < /dev/null)
expect_equal "heading of 32767: exit status (joined with its colour code)" 5 "$?"
expect_equal "heading of 32767: the old display screen" "old screen" "$(cat "$board/AGES.BBS")"
expect_equal "heading of 32767: nothing left beside it" "AGES.BBS KESTRL.CFG USERS.DAT" "$(ls "$board" | paste -sd' ')"

finish
