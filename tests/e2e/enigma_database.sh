# ENiGMA's user.sqlite3 read by the real binary: nothing made or left in the
# database's directory (with and without -wal and -shm, as root and as the
# board's user), a board writing in WAL mode while kestrl runs again and
# again, and databases that are not what they should be.
#   enigma_database.sh CASE KESTRL MAKE_USER_BASES
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USER_BASES=$(realpath "$3")
source "$(dirname "$0")/common.sh"
needs_tools python3

board="$WORK/board"
mkdir -p "$board/db"
write_config "$board/KESTRL.CFG" "" AGES
"$MAKE_USER_BASES" "$WORK/made" 300 3 > /dev/null 2>&1 || { mkdir -p "$WORK/made" &&
  "$MAKE_USER_BASES" "$WORK/made" 300 3 > /dev/null; }
cp "$WORK/made/user.sqlite3" "$board/db/user.sqlite3"
db="$board/db/user.sqlite3"

# The names, owners and permissions of a directory's entries.
listing() { (cd "$1" && ls -la | awk 'NR > 1 {print $1, $3, $4, $NF}'); }

# runs_count DIR [PREFIX...]: one run with --json; its status in $status and
# the JSON's records, deleted and unreadable and the sum of the groups in $counted.
run_json() {
  local dir=$1
  shift
  rm -f "$dir/AGES.JSON"
  (cd "$dir" && "$@" "$KESTRL" "--users=enigma:$db" --json < /dev/null \
     > "$WORK/out" 2> "$WORK/err")
  status=$?
  counted=$(python3 -c '
import json, sys
summary = json.load(open(sys.argv[1]))
print(summary["records"], sum(g["count"] for g in summary["groups"]),
      summary["unreadableBirthDates"], summary["deleted"])' "$dir/AGES.JSON" 2>/dev/null)
}

# A writer of the board's kind: WAL mode, a user and their birth date
# inserted and committed over and over for at most SECONDS, then closed
# (which takes its -wal and -shm away). Its pid in $writer.
start_writer() {
  python3 - "$db" "$1" "$WORK/writer.ready" <<'PYTHON' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA journal_mode=WAL")
open(sys.argv[3], "w").close()
end = time.time() + float(sys.argv[2])
number = 100000
while time.time() < end:
    number += 1
    db.execute("BEGIN")
    db.execute("INSERT INTO user VALUES (?, ?)", (number, "new%d" % number))
    db.execute("INSERT INTO user_property VALUES (?, 'birthdate', '1990-06-15T00:00:00.000+12:00')", (number,))
    db.execute("COMMIT")
db.close()
PYTHON
  writer=$!
  for _ in $(seq 100); do [ -e "$WORK/writer.ready" ] && break; sleep 0.05; done
}

case "$CASE" in
  nothing_left)
    # As the user that runs it, then as root on a board of another user's,
    # which the run takes on: with no -wal, and with the board holding its
    # -wal and -shm open.
    before=$(listing "$board/db")
    run_json "$board"
    expect_equal "a run without -wal: status" 0 "$status"
    expect_equal "a run without -wal: counts" "300 300 0 0" "$counted"
    expect_equal "a run without -wal: the directory" "$before" "$(listing "$board/db")"
    if [ "$(id -u)" -eq 0 ]; then
      chown -R nobody:nogroup "$board"
      chmod 755 "$board/db"
      chmod 711 "$WORK"
      before=$(listing "$board/db")
      run_json "$board"
      expect_equal "root on nobody's board: status" 0 "$status"
      expect_equal "root on nobody's board: the directory" "$before" "$(listing "$board/db")"
      run_json "$board" setpriv --reuid=nobody --regid=nogroup --clear-groups
      expect_equal "as nobody: status" 0 "$status"
      expect_equal "as nobody: the directory" "$before" "$(listing "$board/db")"
    fi
    start_writer 3
    during=$(listing "$board/db")
    case "$during" in *user.sqlite3-wal*) ;; *) fail "the writer keeps no -wal: $during" ;; esac
    run_json "$board"
    expect_equal "with -wal and -shm: status" 0 "$status"
    expect_equal "with -wal and -shm: the directory" "$during" "$(listing "$board/db")"
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    ;;
  writer_in_wal)
    # Every run succeeds while the board writes, and counts a whole
    # database: its records the groups' sum, never fewer than before.
    start_writer 4
    last=0
    runs=0
    while kill -0 "$writer" 2>/dev/null && [ "$runs" -lt 60 ]; do
      run_json "$board"
      runs=$((runs + 1))
      [ "$status" -eq 0 ] || { fail "run $runs while writing: status $status, $(cat "$WORK/err")"; break; }
      read -r records groups unreadable deleted <<< "$counted"
      [ "$records" -eq $((groups + unreadable + deleted)) ] ||
        fail "run $runs: $records records but $groups + $unreadable + $deleted counted"
      [ "$records" -ge "$last" ] || fail "run $runs: $records records after $last"
      last=$records
    done
    wait "$writer"
    # A writer that closes while a run reads leaves its -wal for its next
    # close to take away: the board's own files, which the board's next
    # connection ends as it closes.
    python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("PRAGMA journal_mode=WAL").fetchall()' "$db"
    [ "$runs" -ge 5 ] || fail "only $runs runs while the board wrote"
    [ "$last" -gt 300 ] || fail "no run saw the board's new users ($last records)"
    run_json "$board"
    read -r records _ <<< "$counted"
    expect_equal "after the writer closed: its directory" "user.sqlite3" "$(ls "$board/db")"
    [ "$records" -ge "$last" ] || fail "after the writer: $records records, fewer than $last"
    echo "$runs runs while the board wrote, the last of them $last records"
    ;;
  bad_databases)
    # A file that is no database, a damaged one, one without the tables,
    # a missing one: each one line with the file's name.
    printf 'not a database at all, only text\n%.0s' $(seq 200) > "$WORK/text.sqlite3"
    head -c 16384 "$db" > "$WORK/cut.sqlite3"
    cp "$db" "$WORK/damaged.sqlite3"
    python3 -c '
import sys
f = open(sys.argv[1], "r+b")
f.seek(4096 * 2)
f.write(b"\xa5" * 8192)' "$WORK/damaged.sqlite3"
    python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("CREATE TABLE other (a)")' \
      "$WORK/other.sqlite3"
    for file in text cut damaged other missing; do
      (cd "$board" && "$KESTRL" "--users=enigma:$WORK/$file.sqlite3" < /dev/null \
         > "$WORK/out" 2> "$WORK/err")
      status=$?
      case "$file" in
        missing) expected=53 ;;
        *) expected=54 ;;
      esac
      expect_equal "$file: status" "$expected" "$status"
      [ "$(wc -l < "$WORK/err")" -eq 1 ] || fail "$file: not one line: $(cat "$WORK/err")"
      grep -qF "kestrl: $WORK/$file.sqlite3: " "$WORK/err" || fail "$file: $(cat "$WORK/err")"
      (cd "$board" && "$KESTRL" "--users=enigma:$WORK/$file.sqlite3" --check < /dev/null \
         > "$WORK/out" 2>&1)
      expect_equal "$file: --check foresees it" "$expected" "$?"
    done
    ls "$WORK" | grep -q -- '-wal\|-shm\|-journal' && fail "a file was left: $(ls "$WORK")"
    ;;
  planted_link)
    # A link put in the database's place by another user is not followed
    # by root (error 70), as every file's.
    needs_root
    mkdir -p "$WORK/other"
    cp "$db" "$WORK/other/secret.sqlite3"
    chmod 700 "$WORK/other"
    chown nobody:nogroup "$board" "$board/db"
    ln -s "$WORK/other/secret.sqlite3" "$board/db/link.sqlite3"
    chown -h nobody:nogroup "$board/db/link.sqlite3"
    (cd "$board" && setpriv --reuid=nobody --regid=nogroup --clear-groups true) 2>/dev/null ||
      skip "setpriv cannot take on nobody here"
    (cd "$board" && "$KESTRL" "--users=enigma:$board/db/link.sqlite3" < /dev/null \
       > "$WORK/out" 2> "$WORK/err")
    status=$?
    [ "$status" -eq 70 ] || [ "$status" -eq 75 ] ||
      fail "a planted link: status $status, $(cat "$WORK/err")"
    ;;
  *) unknown_case ;;
esac
finish
