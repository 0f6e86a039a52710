# Where the display file is written in place, it is never left empty or
# shorter than the new screen: the old screen, the new one, or (only between
# the write and the cut) the new one followed by the old one's tail; on a
# file system that takes a write only in part, a kill between two parts
# leaves the new screen's head on the rest of the old one ("mixed").
#   in_place.sh CASE KESTRL MAKE_USERS [EIO_FS]
# Kill sweeps on an append-only directory (a loop-mounted ext4), a FUSE board
# of short names, one that takes 300 bytes a write, and a refused rename;
# signals during the write; failures injected at the write and the cut, and
# a FUSE board whose second or third write fails. 77 is a skip. Each sweep
# makes 300 kills, but the FUSE board of short writes, 40 (KESTRL_KILLS
# sets how many each makes).
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
EIO_FS=${4:+$(realpath "$4")}
source "$(dirname "$0")/common.sh"
KILLS=${KESTRL_KILLS:-300}

# board DIR: a board whose screen is AGES.BBS; the screen a run there
# writes in $WORK/new.BBS, and an old screen three times as long in
# $WORK/old.BBS (so that a screen cut short would show).
board() {
  mkdir -p "$1"
  "$MAKE_USERS" "$1/USERS.DAT" "${USERS:-40}" 7
  write_config "$1/KESTRL.CFG" "" AGES
  reference_screen "$1"
  for _ in 1 2 3; do printf 'the old screen, one line of it\r\n%.0s' $(seq 64); done > "$WORK/old.BBS"
}

# classify FILE: old, new, tail (the new screen, then the old one's tail),
# empty, mixed (where writes take CHUNK bytes each: the new screen's first
# N*CHUNK bytes on the old one's rest), or cut (anything else).
classify() {
  local new old size head
  new=$(stat -c %s "$WORK/new.BBS") old=$(stat -c %s "$WORK/old.BBS") size=$(stat -c %s "$1")
  if cmp -s "$1" "$WORK/old.BBS"; then echo old
  elif cmp -s "$1" "$WORK/new.BBS"; then echo new
  elif [ "$size" -eq 0 ]; then echo empty
  elif [ "$size" -eq "$old" ] && cmp -s -n "$new" "$1" "$WORK/new.BBS" &&
       cmp -s -i "$new" "$1" "$WORK/old.BBS"; then echo tail
  else
    for ((head = ${CHUNK:-$new}; head < new; head += ${CHUNK:-$new})); do
      if [ "$size" -eq $((head > old ? head : old)) ] && cmp -s -n "$head" "$1" "$WORK/new.BBS" &&
         cmp -s -i "$head" "$1" "$WORK/old.BBS"; then
        echo mixed
        return
      fi
    done
    echo cut
  fi
}

# started DIR PIDFILE [PREFIX...]: kestrl started in DIR in the background
# (under PREFIX, a tracer), its own pid in PIDFILE once it runs.
started() {
  local dir=$1 pidfile=$2
  shift 2
  (cd "$dir" && exec "$@" sh -c 'echo $$ > "$0"; exec "$1" > /dev/null 2>&1 < /dev/null' \
     "$pidfile" "$KESTRL") &
}

# sweep LABEL DIR [PREFIX...]: KILLS runs in DIR (under PREFIX), each ended
# by SIGKILL at a moment spread over a run's time; after each, the screen
# is classified. None may be empty or cut.
sweep() {
  local label=$1 dir=$2 start span job pid moment pause kind quiet
  shift 2
  cp "$WORK/old.BBS" "$dir/AGES.BBS"
  # A run's time, as the kills see it: from its pid file to its end.
  rm -f "$WORK/pid"
  started "$dir" "$WORK/pid" "$@"
  job=$!
  until [ -s "$WORK/pid" ] || ! kill -0 "$job" 2>/dev/null; do :; done
  start=$EPOCHREALTIME
  wait "$job" || fail "$label: a whole run failed"
  span=$(((${EPOCHREALTIME/./} - ${start/./})))
  [ "$(classify "$dir/AGES.BBS")" = new ] || fail "$label: a whole run left $(classify "$dir/AGES.BBS")"
  declare -A seen=([old]=0 [new]=0 [tail]=0 [mixed]=0 [empty]=0 [cut]=0)
  # Sub-millisecond pauses without a process of their own: a read that
  # times out on a pipe that no one writes.
  exec {quiet}<> <(:)
  for _ in $(seq "$KILLS"); do
    cp "$WORK/old.BBS" "$dir/AGES.BBS"
    rm -f "$WORK/pid"
    started "$dir" "$WORK/pid" "$@"
    job=$!
    until [ -s "$WORK/pid" ] || ! kill -0 "$job" 2>/dev/null; do :; done
    # No process is started between here and the kill (none of $(...)).
    pid=
    read -r pid < "$WORK/pid" 2>/dev/null
    moment=$((RANDOM * RANDOM % (span + span / 5 + 1)))
    printf -v pause '%d.%06d' $((moment / 1000000)) $((moment % 1000000))
    read -r -t "$pause" -u "$quiet"
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    wait "$job" 2>/dev/null
    kind=$(classify "$dir/AGES.BBS")
    seen[$kind]=$((${seen[$kind]} + 1))
  done
  exec {quiet}<&-
  echo "$label: $KILLS kills over ${span} us: old ${seen[old]}, new ${seen[new]}," \
       "new with the old tail ${seen[tail]}, mixed ${seen[mixed]}, empty ${seen[empty]}," \
       "cut ${seen[cut]}"
  expect_equal "$label: screens left empty" 0 "${seen[empty]}"
  expect_equal "$label: screens cut short" 0 "${seen[cut]}"
}

# short_write_board DIR OLD [TAKES N CODE]: the FUSE board of short names
# (its screen written in place) at DIR, a display screen of some 10 KB, the
# old screen OLD; each write to it takes at most TAKES bytes (300), and the
# N-th write of each opening fails with CODE (none). The new screen in
# $WORK/new.BBS. KESTRL_EIO_CACHED as the caller has it.
short_write_board() {
  local dir=$1
  KESTRL_EIO_SCREEN=$2 KESTRL_EIO_WRITES="AGES.BBS ${3:-300} ${4:-0} ${5:-EIO}" \
    mount_short_name_board "$dir"
  { printf 'Kestrel Nest\r\nSysop\r\n\r\nAGES\r\n'
    head -c 6000 /dev/zero | tr '\0' h
    printf '\r\nCounted every night\r\nOur callers by age\r\n'; } > "$dir/KESTRL.CFG"
  reference_screen "$dir"
}

# unmount_board: the FUSE board of mount_short_name_board gone.
unmount_board() {
  fusermount3 -u "$fuse_dir"
  wait "$fs" 2>/dev/null
}

# in_place_board DIR: a board whose display file is written in place on
# any file system: it has a second name, or, for root (which writes no file
# with other names), it is another user's in a sticky directory.
in_place_board() {
  board "$1"
  cp "$WORK/old.BBS" "$1/AGES.BBS"
  if [ "$(id -u)" -eq 0 ]; then
    chmod 1777 "$1"
    chown 4242 "$1/AGES.BBS"
  else
    ln "$1/AGES.BBS" "$WORK/second-name.BBS"
  fi
}

case "$CASE" in
  kill_append_only)
    needs_root
    needs_tools mkfs.ext4 chattr unshare
    if [ -z "${IN_OWN_MOUNTS:-}" ]; then
      # Again, in a mount namespace of its own: the image's mount is private.
      IN_OWN_MOUNTS=1 unshare -m --propagation private bash "$0" "$@"
      exit $?
    fi
    truncate -s 8M "$WORK/ext4.img"
    mkfs.ext4 -q -F "$WORK/ext4.img" 2>/dev/null || skip "mkfs.ext4 failed"
    mkdir "$WORK/mnt"
    mount -o loop "$WORK/ext4.img" "$WORK/mnt" 2>/dev/null || skip "cannot mount an ext4 image here"
    trap 'chattr -a "$WORK/mnt/board" 2>/dev/null; umount "$WORK/mnt"; rm -rf "$WORK"' EXIT
    board "$WORK/mnt/board"
    cp "$WORK/old.BBS" "$WORK/mnt/board/AGES.BBS"
    chattr +a "$WORK/mnt/board" || skip "cannot set ext4's attributes here"
    sweep "append-only directory" "$WORK/mnt/board"
    ;;
  kill_short_names)
    dir="$WORK/fuse"
    mount_short_name_board "$dir"
    reference_screen "$dir"
    for _ in 1 2 3; do printf 'the old screen, one line of it\r\n%.0s' $(seq 64); done > "$WORK/old.BBS"
    sweep "short names" "$dir"
    ;;
  kill_refused_rename)
    needs_strace
    board "$WORK/board"
    sweep "refused rename" "$WORK/board" strace -f -o /dev/null \
      -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=EXDEV
    ;;
  signals)
    # A signal that would end the run, sent while the screen is being
    # written in place (the write slowed by half a second): the run ends
    # with the new screen whole.
    needs_strace
    in_place_board "$WORK/board"
    for signal in TERM HUP USR1; do
      cp "$WORK/old.BBS" "$WORK/board/AGES.BBS"
      rm -f "$WORK/pid"
      started "$WORK/board" "$WORK/pid" strace -f -o "$WORK/trace" -e trace=pwrite64 \
        -e inject=pwrite64:delay_enter=500000
      job=$!
      until [ -s "$WORK/pid" ] || ! kill -0 "$job" 2>/dev/null; do :; done
      for _ in $(seq 200); do grep -q pwrite64 "$WORK/trace" 2>/dev/null && break; sleep 0.01; done
      kill -"$signal" "$(cat "$WORK/pid")"
      { wait "$job"; } 2>/dev/null
      grep -q "killed by SIG$signal" "$WORK/trace" || fail "SIG$signal did not end the run"
      expect_equal "SIG$signal during the write" new "$(classify "$WORK/board/AGES.BBS")"
    done
    ;;
  faults)
    # Failures injected at the write: the old screen stays whole; at the cut:
    # nothing more is written after it.
    needs_strace
    in_place_board "$WORK/board"
    for fault in pwrite64:ENOSPC:61 pwrite64:EDQUOT:61 pwrite64:EFBIG:61 pwrite64:EIO:25 \
                 ftruncate:EIO:25; do
      IFS=: read -r call code number <<< "$fault"
      cp "$WORK/old.BBS" "$WORK/board/AGES.BBS"
      run_in "$WORK/board" strace -f -o "$WORK/trace" -e trace=pwrite64,write,ftruncate \
        -e inject="$call:error=$code"
      expect_equal "$fault: exit status" "$number" "$status"
      if [ "$call" = pwrite64 ]; then
        expect_equal "$fault: the screen" old "$(classify "$WORK/board/AGES.BBS")"
      else
        expect_equal "$fault: the screen" tail "$(classify "$WORK/board/AGES.BBS")"
        expect_equal "$fault: writes of the screen" 1 "$(grep -c -E '^[0-9]+ +pwrite64\(' "$WORK/trace")"
        # Only the screen's descriptor counts: a sanitizer's build writes to
        # descriptors of its own.
        screen=$(sed -n -E 's/^[0-9]+ +pwrite64\(([0-9]+),.*/\1/p' "$WORK/trace" | head -1)
        sed -n '/ftruncate(/,$p' "$WORK/trace" |
          grep -E "^[0-9]+ +(pwrite64|write)\\($screen," > "$WORK/after"
        [ -s "$WORK/after" ] && fail "$fault: written again after the cut: $(head -1 "$WORK/after")"
      fi
      echo "$fault: status $status, $(tr -d '\r' < "$WORK/err")"
    done
    ;;
  kill_short_writes)
    # 300 bytes a write: a kill between two writes leaves the new screen's
    # head on the old one's rest; nothing else but the old or new screen.
    for _ in 1 2 3; do printf 'the old screen, one line of it\r\n%.0s' $(seq 64); done > "$WORK/old.BBS"
    short_write_board "$WORK/fuse" "$WORK/old.BBS"
    KILLS=${KESTRL_KILLS:-40} CHUNK=300 sweep "300 bytes a write" "$WORK/fuse"
    ;;
  short_write_failures)
    # The second or third write fails after one or two went out (EIO,
    # ENOSPC), through the page cache or not, over an old screen shorter
    # than two writes' bytes (its length is put back) and over a longer
    # one: the old screen is whole. Without a failure, the new screen is.
    printf 'short old screen, %482s\r\n' '' > "$WORK/short.BBS"
    for _ in 1 2 3; do printf 'the old screen, one line of it\r\n%.0s' $(seq 64); done > "$WORK/long.BBS"
    for cached in 0 1; do
      for failing in "2 EIO 25 Input/output error" "3 EIO 25 Input/output error" \
                     "2 ENOSPC 61 No space left on device" "3 ENOSPC 61 No space left on device" \
                     "0 EIO 0"; do
        read -r write code number words <<< "$failing"
        for old in short long; do
          label="cached=$cached, write $write failing with $code, $old old screen"
          KESTRL_EIO_CACHED=$cached short_write_board "$WORK/fuse" "$WORK/$old.BBS" 300 "$write" "$code"
          run_in "$WORK/fuse" timeout 20
          expect_equal "$label: exit status" "$number" "$status"
          if [ "$number" -eq 0 ]; then
            expect_bytes "$label: the new screen" "$WORK/new.BBS" "$WORK/fuse/AGES.BBS"
          else
            expect_bytes "$label: the old screen" "$WORK/$old.BBS" "$WORK/fuse/AGES.BBS"
            expect_error_line "kestrl: $WORK/fuse/AGES.BBS: $words (error $number)" "$label"
          fi
          expect_equal "$label: the board's files" "AGES.BBS KESTRL.CFG USERS.DAT" \
            "$(ls -A "$WORK/fuse" | paste -sd' ')"
          unmount_board
        done
      done
    done
    ;;
  *) unknown_case ;;
esac
finish
