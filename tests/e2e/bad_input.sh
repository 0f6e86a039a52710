# Bad input of every kind: each run ends normally or with a report, within a
# time bound, and loses nothing (the inputs are byte-identical afterwards,
# no file appears but the user file and the display file, and the display
# file holds the new screen, or its old bytes, or the lines written before
# the failure).
KESTRL=$(realpath "$1")
source "$(dirname "$0")/common.sh"

board="$WORK/board"
good=$'one\r\ntwo\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n'
reports="Illegal function call|Out of memory|Out of string space|Device fault|File not found|Device I/O error|Disk full|Input past end of file|Bad file name|Too many files|Device unavailable|Permission denied|Disk not ready|Disk-media error|Path/File access error|Path not found"

fresh_board() {
  rm -rf "$board"
  mkdir -p "$board"
  { record '03-15-61 '; record '         '; } > "$board/USERS.DAT"
  printf 'old display' > "$board/AGES.BBS"
}

# Snapshot of every file but display screens, to check nothing changed.
snapshot() {
  (cd "$board" && find . -mindepth 1 ! -name '*.BBS' -printf '%p %y\n' | sort &&
     find . -type f ! -name '*.BBS' -exec md5sum {} + | sort)
}

# attempt LABEL [ALLOWED_STATUSES]: runs kestrl in the board with a time
# bound and checks the outcome. ALLOWED_STATUSES is a regex (default: any
# status whose report is shown).
attempt() {
  local label=$1 allowed=${2:-}
  snapshot > "$WORK/before"
  (cd "$board" && timeout 10 "$KESTRL" > "$WORK/out" 2> "$WORK/err" < /dev/null)
  status=$?
  snapshot > "$WORK/after"
  if [ "$status" -eq 124 ]; then fail "$label: did not end within 10 s"; return; fi
  # A good run says nothing on stderr; a failed one a single line.
  if [ "$status" -eq 0 ]; then
    [ -s "$WORK/err" ] && fail "$label: wrote to stderr: $(head -c 300 "$WORK/err")"
  elif [ "$(wc -l < "$WORK/err")" -ne 1 ] ||
       ! LC_ALL=C grep -qE "^kestrl: .+ \(error $status\)\$" "$WORK/err"; then
    fail "$label: status $status, stderr not one line for it: $(head -c 300 "$WORK/err")"
  fi
  if [ -n "$allowed" ] && ! [[ "$status" =~ ^($allowed)$ ]]; then
    fail "$label: exit status $status, expected $allowed"
  fi
  if [ "$status" -ne 0 ]; then
    tr -d '\r' < "$WORK/out" | grep -qE "^$(report_line "($reports)" '00[0-9A-F]{2}')\$" ||
      fail "$label: status $status without a report"
  fi
  # The user file may be created; nothing else appears or changes.
  grep -v 'USERS.DAT' "$WORK/before" > "$WORK/before.rest"
  grep -v 'USERS.DAT' "$WORK/after" > "$WORK/after.rest"
  cmp -s "$WORK/before.rest" "$WORK/after.rest" || fail "$label: files changed: $(diff "$WORK/before.rest" "$WORK/after.rest" | head -5)"
  if grep -q USERS.DAT "$WORK/before"; then
    cmp -s <(grep USERS.DAT "$WORK/before") <(grep USERS.DAT "$WORK/after") || fail "$label: the user file changed"
  fi
}

# The display screen of the good configuration, for comparisons.
fresh_board
printf '%s' "$good" > "$board/KESTRL.CFG"
attempt "good configuration" 0
cp "$board/AGES.BBS" "$WORK/good.BBS"
grep -q '^@X0FHeading' "$WORK/good.BBS" || fail "good configuration: no display screen"

# Binary garbage as the configuration, reproducibly.
for seed in 1 2 3 4 5; do
  fresh_board
  perl -e "srand($seed); print map { chr(int(rand(256))) } 1 .. 4096" > "$board/KESTRL.CFG"
  attempt "garbage configuration $seed"
done

# A line of one million bytes with no end.
fresh_board
head -c 1000000 /dev/zero | tr '\0' 'x' > "$board/KESTRL.CFG"
attempt "a 1 MB line" 5

# A zero byte anywhere is dropped (but one between a CR and its LF keeps the
# LF from being taken with the CR); a byte 26 anywhere ends the file there.
for ((at = 0; at <= ${#good}; at++)); do
  fresh_board
  printf '%s\0%s' "${good:0:at}" "${good:at}" > "$board/KESTRL.CFG"
  if [ "$at" -gt 0 ] && [ "${good:at-1:1}" = $'\r' ]; then
    attempt "zero byte at $at, after a CR" '0|62|64'
  else
    attempt "zero byte at $at" 0
    cmp -s "$WORK/good.BBS" "$board/AGES.BBS" || fail "zero byte at $at: another display screen"
  fi
  fresh_board
  printf '%s\032%s' "${good:0:at}" "${good:at}" > "$board/KESTRL.CFG"
  attempt "byte 26 at $at" '0|62'
done

# Every line end on every line, and the file cut at every length.
for line in 1 2 3 4 5 6 7; do
  for ending in $'\r\n' $'\r' $'\n' ''; do
    fresh_board
    text=""
    for i in 1 2 3 4 5 6 7; do
      case $i in 3) value="" ;; 4) value="AGES" ;; *) value="line$i" ;; esac
      if [ "$i" -eq "$line" ]; then text+="$value$ending"; else text+="$value"$'\r\n'; fi
    done
    printf '%s' "$text" > "$board/KESTRL.CFG"
    attempt "line $line ending $(printf '%q' "$ending")" '0|62|64'
  done
done
for ((length = 0; length < ${#good}; length++)); do
  fresh_board
  printf '%s' "${good:0:length}" > "$board/KESTRL.CFG"
  attempt "configuration cut at $length" '0|62|64'
done

# User files of random bytes and of odd sizes: every whole record counts.
for size in 0 255 257 700 10000; do
  fresh_board
  printf '%s' "$good" > "$board/KESTRL.CFG"
  perl -e "srand($size); print map { chr(int(rand(256))) } 1 .. $size" > "$board/USERS.DAT"
  attempt "user file of $size random bytes" 0
  counted=$(grep -ao '@X05 *[0-9]* ' "$board/AGES.BBS" | awk '{ sum += substr($0, 5) } END { print sum + 0 }')
  expect_equal "user file of $size random bytes: users counted" $((size / 256)) "$counted"
done

# A directory, a FIFO, /dev/zero and /dev/null as each of the three files.
for kind in directory fifo zero null; do
  for file in KESTRL.CFG USERS.DAT AGES.BBS; do
    fresh_board
    printf '%s' "$good" > "$board/KESTRL.CFG"
    rm -f "$board/$file"
    case $kind in
      directory) mkdir "$board/$file" ;;
      fifo) mkfifo "$board/$file" ;;
      zero) ln -s /dev/zero "$board/$file" ;;
      null) ln -s /dev/null "$board/$file" ;;
    esac
    # A pipe as the configuration is refused too, not waited on: a run
    # held until someone writes to it would hold the next night's too.
    case $kind/$file in
      zero/AGES.BBS | null/AGES.BBS) expected=0 ;;
      fifo/AGES.BBS) expected=68 ;;  # no reader
      *) expected=75 ;;
    esac
    attempt "$kind as $file" "$expected"
  done
done

# A FIFO display file with a reader receives the screen.
fresh_board
printf '%s' "$good" > "$board/KESTRL.CFG"
rm -f "$board/AGES.BBS"
mkfifo "$board/AGES.BBS"
cat "$board/AGES.BBS" > "$WORK/piped.BBS" &
reader=$!
sleep 0.2
attempt "FIFO display file with a reader" 0
wait "$reader"
expect_bytes "the reader got the display screen" "$WORK/good.BBS" "$WORK/piped.BBS"

# Control characters, bytes 128-255 and very long paths in the names.
long=$(printf 'LONGDIR\\%.0s' $(seq 40))
for userDir in '' $'\x01\\' $'\t' $'\x1b[2J' $'\xe9\xb3\\' "$long" "C:\\$long" 'NOWHERE\'; do
  for screenBase in AGES $'\x07BEL' $'\xc9\xcd' "$long" "C:\\$long\\AGES" $'A\x1aB'; do
    fresh_board
    printf 'one\r\ntwo\r\n%s\r\n%s\r\nH\r\nF\r\nT\r\n' "$userDir" "$screenBase" > "$board/KESTRL.CFG"
    attempt "userDir $(printf '%q' "$userDir" | head -c 40), screenBase $(printf '%q' "$screenBase" | head -c 40)"
    if [ -z "$userDir" ] && [ "$status" -eq 0 ]; then
      [ -e "$board/$(printf '%s' "$screenBase" | tr a-z A-Z).BBS" ] || fail "screenBase $(printf '%q' "$screenBase"): no display file"
    fi
  done
done

# Closed standard streams, a full disk and a closed pipe as the console.
fresh_board
printf '%s' "$good" > "$board/KESTRL.CFG"
(cd "$board" && timeout 10 "$KESTRL" <&- >&- 2>&-)
expect_equal "closed standard streams: exit status" 0 "$?"
expect_bytes "closed standard streams: display screen" "$WORK/good.BBS" "$board/AGES.BBS"
fresh_board
printf '%s' "$good" > "$board/KESTRL.CFG"
(cd "$board" && timeout 10 "$KESTRL" > /dev/full < /dev/null)
expect_equal "console on /dev/full: exit status" 0 "$?"
expect_bytes "console on /dev/full: display screen" "$WORK/good.BBS" "$board/AGES.BBS"
fresh_board
printf '%s' "$good" > "$board/KESTRL.CFG"
(cd "$board" && { sleep 0.2; exec timeout 10 "$KESTRL" < /dev/null; } | true; echo "${PIPESTATUS[0]}" > "$WORK/status")
expect_equal "console on a closed pipe: exit status" 0 "$(cat "$WORK/status")"
expect_bytes "console on a closed pipe: display screen" "$WORK/good.BBS" "$board/AGES.BBS"

finish
