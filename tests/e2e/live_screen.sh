# The display screen that the board's callers see is never partial or lost,
# on the real binary and real files, each case its own test:
#   live_screen.sh CASE KESTRL MAKE_USERS
# A case whose condition cannot be set up here exits 77 (skipped).
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
source "$(dirname "$0")/common.sh"

# board DIR USERS SCREENBASE [HEADING]: a board with USERS records and a
# heading of HEADING bytes (3000 by default: a screen of several blocks).
board() {
  mkdir -p "$1"
  "$MAKE_USERS" "$1/USERS.DAT" "$2" "$2"
  { printf 'one\r\ntwo\r\n\r\n%s\r\n' "$3"
    head -c "${4:-3000}" /dev/zero | tr '\0' 'h'
    printf '\r\nFooter\r\nTitle\r\n'; } > "$1/KESTRL.CFG"
}

# The files of a directory, on one line.
listing() { ls -A "$1" | paste -sd' '; }

# one_of LABEL FILE EXPECTED...: FILE holds exactly one of the EXPECTED files.
one_of() {
  local label=$1 file=$2
  shift 2
  for expected in "$@"; do cmp -s "$expected" "$file" && return 0; done
  fail "$label: the display file is none of the screens ($(stat -c %s "$file" 2>/dev/null || echo no) bytes)"
}

case "$CASE" in
  killed_while_writing)
    # The run killed at many moments: the display file is always the old
    # screen or the new one, and nothing is left beside it, but where no
    # system call can help: a SIGKILL after the new file got its name and
    # before the rename leaves it there (whole, or its written part where
    # it was named from the start), as a later run finds it. A SIGTERM
    # leaves nothing, whenever it lands.
    #   Every system call from the new file's open to the rename is held in
    # turn by the tracer while each signal is sent, so that these kills land
    # inside the window whatever the machine's load; the signal's landing
    # while the call is held is checked, and the hold made longer where it
    # was not. More kills, at moments spread over a run slowed by a delay
    # on each write, land anywhere from its start to its end.
    needs_strace
    dir="$WORK/board"
    board "$dir" 50 AGES
    (cd "$dir" && "$KESTRL" > /dev/null < /dev/null) || fail "the reference run failed"
    cp "$dir/AGES.BBS" "$WORK/new.BBS"
    printf 'the old screen\r\n' > "$WORK/old.BBS"

    # after_kill SIGNAL LABEL: the board after a killed run, whose trace is
    # $WORK/trace; what may be left is removed for the next run.
    after_kill() {
      local signal=$1 label=$2 left
      one_of "$label" "$dir/AGES.BBS" "$WORK/old.BBS" "$WORK/new.BBS"
      left=$(ls -A "$dir" | grep -vx -e AGES.BBS -e KESTRL.CFG -e USERS.DAT)
      if [ -n "$left" ]; then
        if [ "$signal" = KILL ] && [[ $left =~ ^AGES\.BBS\.kestrl-[A-Z0-9]{6}$ ]] &&
           grep -q '\.kestrl-' "$WORK/trace" && ! grep -Eq 'renameat2?\(.*\) += 0' "$WORK/trace"; then
          cmp -s "$WORK/old.BBS" "$dir/AGES.BBS" ||
            fail "$label: the new file was left beside the new screen"
          cmp -s -n "$(stat -c %s "$dir/$left")" "$dir/$left" "$WORK/new.BBS" ||
            fail "$label: the new file left is not the new screen"
        else
          fail "$label: left beside the display file: $left"
        fi
        while read -r name; do rm -f -- "$dir/$name"; done <<< "$left"
      fi
    }

    # The system calls of the window, each as its name and its count among
    # the run's calls of that name, from a traced run.
    cp "$WORK/old.BBS" "$dir/AGES.BBS"
    (cd "$dir" && strace -f -o "$WORK/reference" "$KESTRL" > /dev/null < /dev/null) ||
      fail "the traced reference run failed"
    mapfile -t points < <(perl -ne '
      ($name) = /^\d+\s+(\w+)\(/ or next; $seen{$name}++;
      $in = 1 if /O_TMPFILE|\.kestrl-/;
      print "$name $seen{$name}\n" if $in;
      last if $in && /^\d+\s+renameat/' "$WORK/reference")
    [ "${#points[@]}" -gt 2 ] && [[ ${points[-1]} == renameat* ]] ||
      fail "the traced run shows no window for the new screen (${points[*]})"
    # held_at NAME COUNT TRACER: waits until the run enters its COUNTth call
    # of NAME, held there; gives its pid and whether the new file was open
    # by then, or nothing when the run ended first.
    held_at() {
      perl -e '
        use Time::HiRes qw(sleep);
        my ($trace, $name, $count, $tracer) = @ARGV;
        for (1 .. 10000) {
          if (open(my $f, "<", $trace)) {
            my ($seen, $open) = (0, 0);
            while (<$f>) {
              $open = 1 if /O_TMPFILE|\.kestrl-/;
              next unless /^(\d+)\s+\Q$name\E\(/ && ++$seen == $count;
              print "$1 $open\n";
              exit;
            }
          }
          kill(0, $tracer) or exit;
          sleep 0.002;
        }' "$WORK/trace" "$1" "$2" "$3"
    }
    # still_held NAME COUNT: the run's COUNTth call of NAME has not returned.
    still_held() {
      perl -ne '
        BEGIN { ($name, $count) = splice @ARGV, 0, 2 }
        next unless /^\d+\s+\Q$name\E\(/ && ++$seen == $count;
        exit(/\)\s+= [^?]/ ? 1 : 0);
        END { exit 1 unless $seen >= $count }' "$1" "$2" "$WORK/trace"
    }
    for point in "${points[@]}"; do
      read -r call count <<< "$point"
      for signal in KILL TERM; do
        label="SIG$signal held at $call #$count"
        hold=100000
        landed=no
        for attempt in 1 2 3 4; do
          cp "$WORK/old.BBS" "$dir/AGES.BBS"
          rm -f "$WORK/trace"
          (cd "$dir" && exec strace -f -o "$WORK/trace" -e inject="$call:delay_enter=$hold:when=$count" \
             "$KESTRL" > /dev/null < /dev/null) &
          tracer=$!
          read -r pid open < <(held_at "$call" "$count" "$tracer")
          if [ -n "${pid:-}" ]; then
            kill -"$signal" "$pid" 2>/dev/null
            still_held "$call" "$count" && landed=yes
          fi
          wait "$tracer" 2>/dev/null
          [ -n "${pid:-}" ] && [ "$open" = 1 ] || fail "$label: the run never got there"
          after_kill "$signal" "$label"
          [ "$landed" = yes ] && break
          echo "$label: landed after the call, held longer"
          hold=$((hold * 2))
        done
        [ "$landed" = yes ] || fail "$label: the signal never landed while the call was held"
      done
    done

    slow="-e trace=write,openat,linkat,renameat,renameat2 -e inject=write:delay_enter=15000"
    start=$(date +%s%N)
    cp "$WORK/old.BBS" "$dir/AGES.BBS"
    (cd "$dir" && strace -f -o /dev/null $slow "$KESTRL" > /dev/null < /dev/null)
    span=$((($(date +%s%N) - start) / 1000000))
    for signal in KILL TERM; do
      for trial in $(seq 15); do
        moment=$(perl -e "printf '%.3f', $trial * $span / 15 / 1000")
        cp "$WORK/old.BBS" "$dir/AGES.BBS"
        (cd "$dir" && exec strace -f -o "$WORK/trace" $slow \
           sh -c 'echo $$ > "$0"; exec "$1" > /dev/null < /dev/null' "$WORK/pid" "$KESTRL") &
        tracer=$!
        for _ in $(seq 100); do [ -s "$WORK/pid" ] && break; sleep 0.01; done
        sleep "$moment"
        kill -"$signal" "$(cat "$WORK/pid")" 2>/dev/null
        wait "$tracer" 2>/dev/null
        rm -f "$WORK/pid"
        after_kill "$signal" "SIG$signal at $moment s"
      done
    done
    echo "${#points[@]} calls held from the new file's open to the rename; a run of $span ms"
    ;;
  concurrent_runs)
    # Pairs of runs from two boards at once, both naming one display file:
    # each ends with one of the two complete screens in place.
    shared="$WORK/shared"
    mkdir -p "$shared"
    board "$WORK/a" 300 "C:$shared/AGES"
    board "$WORK/b" 700 "C:$shared/AGES"
    for side in a b; do
      (cd "$WORK/$side" && "$KESTRL" > /dev/null < /dev/null) || fail "board $side alone failed"
      cp "$shared/AGES.BBS" "$WORK/$side.BBS"
    done
    cmp -s "$WORK/a.BBS" "$WORK/b.BBS" && fail "the two boards give the same screen"
    for pair in $(seq 200); do
      (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null; echo $? > "$WORK/a.status") &
      (cd "$WORK/b" && "$KESTRL" > /dev/null < /dev/null; echo $? > "$WORK/b.status") &
      wait
      [ "$(cat "$WORK/a.status") $(cat "$WORK/b.status")" = "0 0" ] ||
        fail "pair $pair: exit statuses $(cat "$WORK/a.status") $(cat "$WORK/b.status")"
      one_of "pair $pair" "$shared/AGES.BBS" "$WORK/a.BBS" "$WORK/b.BBS"
    done
    expect_equal "nothing left beside the display file" "AGES.BBS" "$(listing "$shared")"
    ;;
  reader_during_runs)
    # A reader looping over the display file's name while hundreds of runs
    # rewrite it never finds it missing, empty or partial.
    board "$WORK/a" 300 AGES
    board "$WORK/b" 700 "C:$WORK/a/AGES"
    for side in b a; do
      (cd "$WORK/$side" && "$KESTRL" > /dev/null < /dev/null) || fail "board $side alone failed"
      cp "$WORK/a/AGES.BBS" "$WORK/$side.BBS"
    done
    perl -e '
      my ($name, $stop, @screens) = @ARGV;
      my %good = map { open(my $f, "<:raw", $_) or die; local $/; (scalar <$f>) => 1 } @screens;
      my ($reads, $bad) = (0, 0);
      until (-e $stop) {
        $reads++;
        if (open(my $f, "<:raw", $name)) { local $/; my $bytes = <$f>; $bad++ unless $good{$bytes // ""} }
        else { $bad++ }
      }
      print "$reads $bad\n";' "$WORK/a/AGES.BBS" "$WORK/stop" "$WORK/a.BBS" "$WORK/b.BBS" > "$WORK/reads" &
    reader=$!
    for run in $(seq 300); do
      side=$([ $((run % 2)) -eq 0 ] && echo a || echo b)
      (cd "$WORK/$side" && "$KESTRL" > /dev/null < /dev/null) || fail "run $run failed"
    done
    touch "$WORK/stop"
    wait "$reader"
    read -r reads bad < "$WORK/reads"
    echo "$reads reads of the display file during 300 runs"
    [ "$reads" -gt 300 ] || fail "the reader read only $reads times"
    expect_equal "reads that found no complete screen" 0 "$bad"
    ;;
  written_in_place)
    # Where replacing would break what the board relies on, the file itself
    # is written: a hard link (but never by root: 70, as it may be a link
    # to any file), a device, a directory the run may not add files to
    # (while the file is writable).
    board "$WORK/a" 10 AGES
    (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null) || fail "the reference run failed"
    cp "$WORK/a/AGES.BBS" "$WORK/new.BBS"
    printf 'old' > "$WORK/a/AGES.BBS"
    ln "$WORK/a/AGES.BBS" "$WORK/OTHER.BBS"
    (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null)
    status=$?
    if [ "$(id -u)" -eq 0 ]; then
      expect_equal "hard link as root: exit status" 70 "$status"
      expect_equal "hard link as root: the other name" old "$(cat "$WORK/OTHER.BBS")"
    else
      expect_equal "hard link: exit status" 0 "$status"
      expect_bytes "hard link: the other name sees the new screen" "$WORK/new.BBS" "$WORK/OTHER.BBS"
    fi
    expect_equal "hard link: still one file" 2 "$(stat -c %h "$WORK/a/AGES.BBS")"
    rm "$WORK/OTHER.BBS" "$WORK/a/AGES.BBS"
    ln -s /dev/null "$WORK/a/AGES.BBS"
    (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null)
    expect_equal "/dev/null: exit status" 0 "$?"
    [ -c /dev/null ] && [ -L "$WORK/a/AGES.BBS" ] || fail "/dev/null: replaced"
    # Root is kept out of the directory only without the capabilities that
    # override access; another user is kept out by its mode.
    drop=""
    [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
      drop="setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search"
    if [ "$(id -u)" -ne 0 ] || [ -n "$drop" ]; then
      rm "$WORK/a/AGES.BBS"
      printf 'old' > "$WORK/a/AGES.BBS"
      chmod 666 "$WORK/a/AGES.BBS"
      chmod 555 "$WORK/a"
      (cd "$WORK/a" && $drop "$KESTRL" > /dev/null < /dev/null)
      expect_equal "read-only directory: exit status" 0 "$?"
      chmod 755 "$WORK/a"
      expect_bytes "read-only directory: the file was written" "$WORK/new.BBS" "$WORK/a/AGES.BBS"
    fi
    ;;
  links_and_owners)
    # A symbolic link of the running user's (or root's) leads to the file
    # replaced, and stays; one of another user's is refused (70) and its
    # target untouched. A replaced file keeps its mode, owner and group.
    [ "$(id -u)" -eq 0 ] || skip "needs root (to give files to another user)"
    getent passwd nobody >/dev/null || skip "no user nobody"
    board "$WORK/a" 10 AGES
    (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null) || fail "the reference run failed"
    cp "$WORK/a/AGES.BBS" "$WORK/new.BBS"
    mkdir -p "$WORK/screens"
    printf 'old' > "$WORK/screens/AGES.BBS"
    rm "$WORK/a/AGES.BBS"
    ln -s "$WORK/screens/AGES.BBS" "$WORK/a/AGES.BBS"
    (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null)
    expect_equal "own link: exit status" 0 "$?"
    [ -L "$WORK/a/AGES.BBS" ] || fail "own link: the link was replaced"
    expect_bytes "own link: the target holds the new screen" "$WORK/new.BBS" "$WORK/screens/AGES.BBS"
    printf 'old' > "$WORK/screens/AGES.BBS"
    chown -h nobody "$WORK/a/AGES.BBS"
    run_in "$WORK/a"
    expect_report 70 "Permission denied" 00B8 "another user's link"
    expect_equal "another user's link: the target" old "$(head -c 20 "$WORK/screens/AGES.BBS")"
    [ -L "$WORK/a/AGES.BBS" ] || fail "another user's link: the link was replaced"
    rm "$WORK/a/AGES.BBS"
    printf 'old' > "$WORK/a/AGES.BBS"
    chown nobody:nogroup "$WORK/a/AGES.BBS" 2>/dev/null || chown nobody "$WORK/a/AGES.BBS"
    chmod 640 "$WORK/a/AGES.BBS"
    before=$(stat -c '%a %U %G' "$WORK/a/AGES.BBS")
    (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null)
    expect_equal "owner and mode: exit status" 0 "$?"
    expect_bytes "owner and mode: the new screen" "$WORK/new.BBS" "$WORK/a/AGES.BBS"
    expect_equal "owner and mode kept" "$before" "$(stat -c '%a %U %G' "$WORK/a/AGES.BBS")"
    ;;
  lease_on_users)
    # Another program holds a read lease on the user file, as file servers
    # do: the run, which only reads it, does not wait for the lease to break.
    board "$WORK/a" 40 AGES
    (cd "$WORK/a" && "$KESTRL" > /dev/null < /dev/null) || fail "the reference run failed"
    cp "$WORK/a/AGES.BBS" "$WORK/expected.BBS"
    perl -e '
      use Fcntl;
      $SIG{IO} = "IGNORE";  # the notice that a lease is to be broken: hold on
      open(my $f, "<", $ARGV[0]) or die;
      fcntl($f, 1024, 0) or do { print "no lease: $!\n"; exit 3 };  # F_SETLEASE, F_RDLCK
      open(my $ready, ">", $ARGV[1]); close $ready;
      sleep 60;' "$WORK/a/USERS.DAT" "$WORK/leased" > "$WORK/lease.out" &
    holder=$!
    for _ in $(seq 100); do [ -e "$WORK/leased" ] && break; kill -0 "$holder" 2>/dev/null || break; sleep 0.05; done
    if [ ! -e "$WORK/leased" ]; then
      wait "$holder"
      skip "cannot take a lease here: $(cat "$WORK/lease.out")"
    fi
    start=$(date +%s%N)
    (cd "$WORK/a" && timeout 30 "$KESTRL" > /dev/null < /dev/null)
    status=$?
    elapsed=$((($(date +%s%N) - start) / 1000000))
    kill "$holder"
    wait "$holder" 2>/dev/null
    expect_equal "exit status" 0 "$status"
    [ "$elapsed" -lt 5000 ] || fail "the run waited $elapsed ms for the lease"
    expect_bytes "the counts" "$WORK/expected.BBS" "$WORK/a/AGES.BBS"
    ;;
  shrinking_users)
    # The user file cut to nothing while a slowed scan reads it: only the
    # users whose records were read are counted, no phantom users of the
    # zero bytes (which would count in the group 25 - 29).
    needs_strace
    mkdir -p "$WORK/a"
    for _ in $(seq 1000); do record '03-15-61 '; done > "$WORK/a/USERS.DAT"
    printf 'one\r\ntwo\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' > "$WORK/a/KESTRL.CFG"
    (cd "$WORK/a" && strace -f -o /dev/null -e trace=pread64 -e inject=pread64:delay_enter=2000 \
       "$KESTRL" > /dev/null < /dev/null; echo $? > "$WORK/status") &
    runner=$!
    sleep 0.5
    : > "$WORK/a/USERS.DAT"
    wait "$runner"
    expect_equal "exit status" 0 "$(cat "$WORK/status")"
    read -r -a count <<< "$(grep -ao '@X05 *[0-9]*' "$WORK/a/AGES.BBS" | sed 's/@X05 *//' | paste -sd' ')"
    expect_equal "users aged 25 to 29" 0 "${count[4]}"
    [ "${count[11]}" -gt 0 ] && [ "${count[11]}" -lt 1000 ] ||
      fail "the scan was not cut short: ${count[11]} users of 60 and over"
    ;;
  nohup_hangup)
    # Under nohup a hangup during the scan does not end the run. The tracer
    # sees the signal even though it is ignored: records are read both
    # before and after it.
    needs_strace
    command -v nohup >/dev/null || skip "no nohup"
    board "$WORK/a" 1000 AGES
    (cd "$WORK/a" && strace -f -o "$WORK/trace" -e trace=pread64 -e inject=pread64:delay_enter=1000 \
       sh -c 'echo $$ > "$0"; exec nohup "$1" > /dev/null 2>&1 < /dev/null' "$WORK/pid" "$KESTRL";
     echo $? > "$WORK/status") &
    runner=$!
    for _ in $(seq 100); do [ -s "$WORK/pid" ] && break; sleep 0.01; done
    sleep 0.3
    kill -HUP "$(cat "$WORK/pid")"
    wait "$runner"
    expect_equal "exit status after SIGHUP under nohup" 0 "$(cat "$WORK/status")"
    read -r before after < <(awk '/--- SIGHUP / { hup = 1 } / pread64\(/ { if (hup) a++; else b++ }
                                  END { print b + 0, a + 0 }' "$WORK/trace")
    echo "records read before the hangup: $before, after it: $after"
    [ "$before" -gt 0 ] && [ "$after" -gt 0 ] || fail "the hangup did not land during the scan"
    grep -q '^@X0F' "$WORK/a/AGES.BBS" || fail "no display screen written"
    ;;
  *) unknown_case ;;
esac
finish
