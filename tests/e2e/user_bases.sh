# Other boards' user bases through the real binary: untrusted files end in
# clear errors in bounded memory, a missing one is not created, and
# --check names the reader, the file and what it found.
#   user_bases.sh CASE KESTRL MAKE_USER_BASES
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USER_BASES=$(realpath "$3")
source "$(dirname "$0")/common.sh"
needs_tools python3

board="$WORK/board"
mkdir -p "$board"
write_config "$board/KESTRL.CFG" "" AGES

# peak_run ARGS...: runs kestrl in the board with ARGS; its status in
# $status, its standard error in $WORK/err, its peak RSS in KiB in $peak.
peak_run() {
  read -r status peak < <(cd "$board" && python3 - "$KESTRL" "$@" 2> "$WORK/err" <<'PYTHON'
import resource, subprocess, sys
run = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=sys.stderr, start_new_session=True)
print(run.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PYTHON
  )
}

case "$CASE" in
  long_lines)
    # A user.tab of one 10 MB line, and of many lines with one of 10 MB
    # among them: error 54 with the file's name, in little memory.
    python3 -c 'import sys; sys.stdout.write("x" * 10_000_000)' > "$WORK/one.tab"
    python3 -c '
import sys
line = "1\ta\ta" + "\t" * 10 + "19610315\t\t\t\t0"
sys.stdout.write((line.ljust(999, "\t") + "\n") * 50 + "y" * 10_000_000 + "\n")' > "$WORK/many.tab"
    # The peak of a run on a small good file (with what the measuring
    # process's fork brings), against which the long lines are measured: a
    # reader that held a line would take 10 MB more.
    head -c 5000 "$WORK/many.tab" > "$WORK/small.tab"
    peak_run --users=synchronet:"$WORK/small.tab"
    expect_equal "a small good file: status" 0 "$status"
    baseline=$peak
    for file in one many; do
      peak_run --users=synchronet:"$WORK/$file.tab"
      expect_equal "$file: status" 54 "$status"
      expect_equal "$file: the line" \
        "kestrl: $WORK/$file.tab: a line longer than 64 KiB: not a user.tab (error 54)" \
        "$(cat "$WORK/err")"
      [ "$peak" -lt $((baseline + 2048)) ] ||
        fail "$file: a peak of $peak KiB for a 10 MB line, $baseline KiB for a small file"
    done
    peak_run --users=synchronet:"$WORK/many.tab" --check
    expect_equal "many: --check foresees it" 54 "$status"
    [ "$peak" -lt $((baseline + 2048)) ] || fail "--check: a peak of $peak KiB"
    echo "peak RSS: $baseline KiB on a small file, $peak KiB on a 10 MB line"
    ;;
  past_two_to_the_31)
    # More records than a board numbers: error 63 at once, nothing read.
    truncate -s $((2147483648 * 460)) "$WORK/USER.BBS" 2>/dev/null ||
      skip "this file system takes no sparse file of 988 GB"
    start=$(date +%s)
    peak_run --users=maximus:"$WORK/USER.BBS"
    expect_equal "status" 63 "$status"
    expect_equal "the line" \
      "kestrl: $WORK/USER.BBS: more records than a board numbers (2^31) (error 63)" \
      "$(cat "$WORK/err")"
    [ $(($(date +%s) - start)) -lt 10 ] || fail "it took $(($(date +%s) - start)) s"
    truncate -s $((2147483647 * 460 + 1)) "$WORK/USER.BBS"
    peak_run --users=maximus:"$WORK/USER.BBS"
    expect_equal "a length of no whole records: status" 54 "$status"
    ;;
  missing_not_created)
    # A user base that is not there is error 53 and stays not there; the
    # default layout still creates its USERS.DAT, as it always did.
    for kind in synchronet mystic wwiv renegade telegard maximus remoteaccess enigma \
                layout:256:91:MM-DD-YY; do
      peak_run --users=$kind
      expect_equal "$kind: status" 53 "$status"
      [ -z "$(ls "$board" | grep -v '^KESTRL.CFG$')" ] || fail "$kind: $(ls "$board")"
    done
    peak_run --users=mystic:"$WORK/none/USERS.DAT"
    expect_equal "a missing directory: status" 76 "$status"
    ;;
  check_names_the_reader)
    "$MAKE_USER_BASES" "$WORK/made" 200 5 > /dev/null 2>&1 ||
      { mkdir -p "$WORK/made" && "$MAKE_USER_BASES" "$WORK/made" 200 5 > /dev/null; }
    (cd "$board" && TZ=UTC faketime "$RELEASE_DAY" "$KESTRL" \
       --users=renegade:"$WORK/made/RENEGADE.DAT" --leave-out=name:'user 3' --check \
       < /dev/null > "$WORK/out" 2>&1)
    status=$?
    expect_equal "--check: status" 0 "$status"
    grep -qF "  user file      $WORK/made/RENEGADE.DAT  (read as renegade: Renegade 1.19)" \
      "$WORK/out" || fail "--check names no reader: $(grep 'user file' "$WORK/out")"
    grep -qF "User base: Renegade 1.19 (renegade), $WORK/made/RENEGADE.DAT" "$WORK/out" ||
      fail "no user base line"
    grep -qE "^Users: [0-9]+ records, 1 of them left out and not counted, [0-9]+ deleted and not counted, 0 with a birth date that cannot be read" \
      "$WORK/out" || fail "no users line: $(grep '^Users' "$WORK/out")"
    # A Synchronet date read by the first-number rule is named, with a warning.
    line=$(python3 -c 'print(("1\ta\ta" + "\t" * 10 + "24/12/99\t\t\t\t0").ljust(999, "\t"))')
    printf '%s\n' "$line" > "$WORK/user.tab"
    (cd "$board" && "$KESTRL" --users=synchronet:"$WORK/user.tab" --check < /dev/null \
       > "$WORK/out" 2>&1)
    expect_equal "an ambiguous date: status" 1 "$?"
    grep -qF '    record 1, "24/12/99" read as 1999-12-24' "$WORK/out" ||
      fail "the ambiguous date is not named: $(cat "$WORK/out")"
    ;;
  *) unknown_case ;;
esac
finish
