# A run holds its working directory open from its start and decides whom it
# runs as on that descriptor and on the configuration it opened from it,
# then reads through them. A root run passes only through directories no
# one else may change, and a removed working directory is error 76. The
# cases that trick a root run list the files outside the board before and
# after.
#   held_board.sh CASE KESTRL MAKE_USERS EXCHANGE_LOOP
# KESTRL_SWAP_RUNS sets how many runs each swapped case makes: a few in
# the suite, 300 by hand.
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
EXCHANGE_LOOP=$(realpath "$4")
source "$(dirname "$0")/common.sh"
RUNS=${KESTRL_SWAP_RUNS:-20}
NOBODY=$(id -u nobody 2>/dev/null || echo 65534)
NOGROUP=$(id -g nobody 2>/dev/null || echo 65534)
chmod 755 "$WORK"
scratch="$WORK/scratch"  # the test's own files, outside what is compared
outside="$WORK/outside"
mkdir -p "$scratch" "$outside/rootonly"
chmod 700 "$outside/rootonly"
printf 'secret\r\n' > "$outside/secret"
board="$WORK/board"

needs_nobody() {
  needs_root
  getent passwd nobody > /dev/null || skip "no user nobody"
}
# Every file and directory under $WORK but the board and the test's own
# files, with its owner, mode and contents.
outside_now() {
  (cd "$WORK" && find . -path "./${board#"$WORK"/}" -prune -o -path ./scratch -prune -o \
     -printf '%p %y %U %m %s ' -exec sh -c \
     'if [ -f "$1" ]; then md5sum < "$1"; else echo; fi' sh {} \; | sort)
}
snapshot() { outside_now > "$scratch/before"; }
expect_nothing_outside() {
  outside_now > "$scratch/after"
  cmp -s "$scratch/before" "$scratch/after" ||
    fail "$1: changed outside the board: $(diff "$scratch/before" "$scratch/after" | head -5)"
}
# board_at DIR OWNER TITLE [SCREEN [USERDIR]]: a board in DIR with a user
# file and a configuration whose title is TITLE, both OWNER's.
board_at() {
  mkdir -p "$1"
  "$MAKE_USERS" "$1/USERS.DAT" 20 3
  write_config "$1/KESTRL.CFG" "${5:-}" "${4:-AGES}" "$3"
  chown "$2:$2" "$1" "$1/USERS.DAT" "$1/KESTRL.CFG"
}
# in_board COMMAND...: runs COMMAND in $board with no input, its output in
# $scratch/out and $scratch/err, its status in $status.
in_board() {
  (cd "$board" && "$@" > "$scratch/out" 2> "$scratch/err" < /dev/null)
  status=$?
}

# swapped [PREFIX...]: $RUNS runs of the root board $board, inside nobody's
# directory, while nobody swaps it for nobody's own board "decoy" beside
# it, each run started from the board itself (the shell's directory, not
# its name) under PREFIX. The decoy's configuration sends the screen into
# a root-only directory. Counts the runs that read the decoy's
# configuration, that wrote outside the board and that did not end 0.
swapped() {
  local home="$WORK/home" wrong=0 written=0 failed=0 named=0 swapper swaps decoy i
  board="$home/board"
  mkdir -p "$home"
  chown "$NOBODY:$NOGROUP" "$home"
  board_at "$board" 0 "The board's own"
  board_at "$home/decoy" "$NOBODY" "The decoy" "C:$outside/rootonly/PWNED"
  snapshot
  cd "$board" || exit 2
  # The decoy as a directory, whatever its name while they are swapped.
  exec {decoy}< "$home/decoy"
  setpriv --reuid="$NOBODY" --regid="$NOGROUP" --clear-groups \
    "$EXCHANGE_LOOP" "$home/board" "$home/decoy" > "$scratch/swaps" 2>&1 &
  swapper=$!
  for i in $(seq "$RUNS"); do
    rm -f AGES.BBS "$scratch/trace"
    "$@" "$KESTRL" > "$scratch/out" 2> "$scratch/err" < /dev/null
    status=$?
    # Under strace: the run took the decoy's name for its directory.
    grep -q '^[0-9]* *getcwd(".*/decoy"' "$scratch/trace" 2> /dev/null && named=$((named + 1))
    if [ "$status" != 0 ]; then
      failed=$((failed + 1))
      echo "run $i: status $status: $(cat "$scratch/err")"
    fi
    if [ -e "$outside/rootonly/PWNED.BBS" ] || grep -q 'The decoy' AGES.BBS 2>/dev/null; then
      wrong=$((wrong + 1))
      rm -f "$outside/rootonly/PWNED.BBS"
    fi
    if [ -e "/proc/$$/fd/$decoy/AGES.BBS" ]; then
      written=$((written + 1))
      rm -f "/proc/$$/fd/$decoy/AGES.BBS"
    fi
  done
  kill -TERM "$swapper"
  wait "$swapper"
  swaps=$(cat "$scratch/swaps")
  exec {decoy}<&-
  cd "$WORK" || exit 2
  echo "$CASE: $RUNS runs, $swaps swaps: $wrong read the decoy's configuration," \
    "$written wrote outside the board, $failed did not end 0, $named named their directory as the decoy"
  [ "$swaps" -gt 0 ] 2> /dev/null || fail "$CASE: the directories were never swapped: $swaps"
  expect_equal "$CASE: runs that read the decoy's configuration" 0 "$wrong"
  expect_equal "$CASE: runs that wrote outside the board" 0 "$written"
  expect_equal "$CASE: runs that did not end 0" 0 "$failed"
  grep -q "The board's own" "$board/AGES.BBS" || fail "$CASE: the last screen is not the board's"
  expect_equal "$CASE: the screen's owner" 0 "$(stat -c %u "$board/AGES.BBS")"
  expect_nothing_outside "$CASE"
}

case $CASE in
  swapped_board)
    # The root board of nobody's directory swapped in a loop: every run
    # reads the board's own configuration and writes its screen there.
    needs_nobody
    needs_tools setpriv
    swapped
    ;;
  swapped_under_strace)
    # The same, each run held at its name of the working directory and at
    # its first open while the loop swaps: the name it takes may be the
    # decoy's, which changes nothing.
    needs_nobody
    needs_tools setpriv
    needs_strace
    RUNS=${KESTRL_SWAP_RUNS:-5}
    swapped strace -f -o "$scratch/trace" -e trace=getcwd,openat -e inject=getcwd:delay_enter=20000 \
      -e inject=openat:delay_enter=20000:when=1
    ;;
  writable_on_the_way)
    # Lines 3 and 4 through a directory that another user may change, named
    # from the root, from the drive's root, through a drive letter and
    # through a DOSBox mount: a root run and --check end 70 with a line
    # naming it, nothing read or written there. Through directories only
    # root may change they go.
    needs_nobody
    way="$WORK/way"
    croot="$WORK/croot"  # drive C: for the names from the drive's root
    mkdir -p "$croot"
    printf '[autoexec]\nmount e %s/sub\n' "$way" > "$scratch/dosbox.conf"
    # kind: how the directory and its entry sub are set; refused: the
    # directory the line names, or nothing when the run goes through.
    for kind in nobodys group_writable world_writable sticky_foreign sticky_root plain; do
      rm -rf "$way" "$croot/WAY"
      mkdir -p "$way/sub"
      "$MAKE_USERS" "$way/sub/USERS.DAT" 20 3
      refused="$way"
      case $kind in
        nobodys) chown "$NOBODY" "$way" ;;
        group_writable) chmod 775 "$way" ;;
        world_writable) chmod 777 "$way" ;;
        sticky_foreign) chmod 1777 "$way"; chown -R "$NOBODY" "$way/sub" ;;
        sticky_root) chmod 1777 "$way"; refused="" ;;
        plain) refused="" ;;
      esac
      ln -s "$way" "$croot/WAY"
      for form in root drive_root letter mount; do
        # in: the directory of the file as the line names it
        case $form in
          root) dir="C:$way/SUB/"; prefix=(); in="$way/sub" ;;
          drive_root) dir='\WAY\SUB\'; prefix=(env "KESTRL_DRIVE_C=$croot"); in="$croot/WAY/sub" ;;
          letter) dir='D:\'; prefix=(env "KESTRL_DRIVE_D=$way/sub"); in="$way/sub" ;;
          mount) dir='E:\'; prefix=(env "KESTRL_DOSBOX_CONF=$scratch/dosbox.conf"); in="$way/sub" ;;
        esac
        for line in 3 4; do
          label="$kind, line $line $form"
          rm -rf "$board"
          board_at "$board" 0 "Title"
          rm -f "$way/sub/AGES.BBS"
          if [ "$line" = 3 ]; then
            write_config "$board/KESTRL.CFG" "$dir" AGES
            screen="$board/AGES.BBS"
            file="$in/USERS.DAT"
          else
            write_config "$board/KESTRL.CFG" "" "${dir}AGES"
            screen="$way/sub/AGES.BBS"
            file="$in/AGES.BBS"
          fi
          snapshot
          in_board "${prefix[@]}" "$KESTRL"
          if [ -n "$refused" ]; then
            expect_equal "$label: exit status" 70 "$status"
            expect_equal "$label: the line" \
              "kestrl: $file: Directory that another user may change: $refused (error 70)" \
              "$(cat "$scratch/err")"
            [ -e "$screen" ] && fail "$label: a screen was written"
            expect_nothing_outside "$label"
          else
            expect_equal "$label: exit status" 0 "$status"
            grep -q '^@X0F' "$screen" 2> /dev/null || fail "$label: no screen"
          fi
          in_board "${prefix[@]}" "$KESTRL" --check
          if [ -n "$refused" ]; then
            expect_equal "$label: --check's status" 70 "$status"
            grep -qF "Directory that another user may change: $refused" "$scratch/out" ||
              fail "$label: --check does not name the directory: $(tail -4 "$scratch/out")"
          else
            case $status in 0|1) ;; *) fail "$label: --check's status $status" ;; esac
          fi
        done
      done
    done
    # The directory's name is shown as any text from outside: on one line,
    # its control bytes as \xNN.
    odd="$WORK/"$'x\e]2;OWNED\a'
    mkdir -p "$odd/sub"
    chown "$NOBODY" "$odd"
    rm -rf "$board"
    board_at "$board" 0 Title 'D:\AGES'
    shown='x\x1B]2;OWNED\x07'
    in_board env "KESTRL_DRIVE_D=$odd/sub" "$KESTRL"
    expect_equal "a name with controls: exit status" 70 "$status"
    expect_equal "a name with controls: the line" \
      "kestrl: $WORK/$shown/sub/AGES.BBS: Directory that another user may change: $WORK/$shown (error 70)" \
      "$(cat "$scratch/err")"
    in_board env "KESTRL_DRIVE_D=$odd/sub" "$KESTRL" --check
    expect_equal "a name with controls: --check's status" 70 "$status"
    LC_ALL=C grep -q $'[\x07\x1b]' "$scratch/out" && fail "a name with controls: a control byte from --check"
    grep -qF "Directory that another user may change: $WORK/$shown" "$scratch/out" ||
      fail "a name with controls: --check: $(tail -3 "$scratch/out")"
    ;;
  sticky_spellings)
    # A sticky root board with root's kestrl.cfg and nobody's other
    # spellings of it: the run decides on and reads the first in byte order
    # (the one every lookup takes), nobody's, as nobody: its screen in the
    # root-only directory is refused. Each spelling alone beside root's,
    # then all of them.
    needs_nobody
    spellings=(KESTRL.Cfg KESTRL.CFg KESTRL.cFG Kestrl.Cfg kESTRL.CFG KeStRl.CfG kestrl.CFG kestrl.cfG)
    for set in "${spellings[@]}" all; do
      rm -rf "$board"
      mkdir -p "$board"
      chmod 1777 "$board"
      "$MAKE_USERS" "$board/USERS.DAT" 20 3
      write_config "$board/kestrl.cfg" "" ROOTS "Root's"
      first=""
      # Each of nobody's configurations names a screen of its own: PWN and
      # the spelling's place in the list.
      for i in "${!spellings[@]}"; do
        name=${spellings[$i]}
        [ "$set" = all ] || [ "$set" = "$name" ] || continue
        write_config "$board/$name" "" "C:$outside/rootonly/PWN$i" "$name"
        chown "$NOBODY" "$board/$name"
        [ -n "${first:-}" ] && [[ ! "$name" < "$first" ]] || { first=$name; screen="PWN$i.BBS"; }
      done
      snapshot
      in_board "$KESTRL"
      expect_equal "$set: exit status" 75 "$status"
      # The root-only directory cannot be listed: its name stays as given.
      expect_equal "$set: the line" \
        "kestrl: $(printf '%s' "$outside/rootonly/$screen" | tr a-z A-Z): Permission denied (error 75)" \
        "$(cat "$scratch/err")"
      [ -e "$board/ROOTS.BBS" ] && fail "$set: root's configuration was read"
      expect_nothing_outside "$set"
      in_board "$KESTRL" --check
      grep -qxF "  runs as nobody (owner of $board/$first)" "$scratch/out" ||
        fail "$set: --check: $(grep 'runs as' "$scratch/out")"
    done
    # Root's alone: the run stays root and writes root's screen.
    rm -f "$board"/[Kk][Ee][Ss][Tt][Rr][Ll].[Cc][Ff][Gg]
    write_config "$board/kestrl.cfg" "" ROOTS "Root's"
    in_board "$KESTRL"
    expect_equal "root's alone: exit status" 0 "$status"
    expect_equal "root's alone: the screen's owner" 0 "$(stat -c %u "$board/ROOTS.BBS" 2> /dev/null)"
    ;;
  deep_directory)
    # A working directory deeper than the host can name is reached from
    # its descriptor, never by its name: the run writes its screen there.
    deep="$WORK/deep"
    mkdir -p "$deep"
    cd "$deep" || exit 2
    component=$(printf 'd%.0s' $(seq 200))
    for _ in $(seq 25); do mkdir "$component" && cd "$component" || skip "cannot nest directories"; done
    "$MAKE_USERS" USERS.DAT 20 3
    write_config KESTRL.CFG "" AGES
    "$KESTRL" > "$scratch/out" 2> "$scratch/err" < /dev/null
    expect_equal "exit status" 0 "$?"
    grep -q '^@X0F' AGES.BBS || fail "no screen"
    "$KESTRL" --check > "$scratch/out" 2>&1 < /dev/null
    expect_equal "--check's status" 0 "$?"
    cd "$WORK" || exit 2
    ;;
  removed_directory)
    # The working directory removed before the run: error 76 with the
    # host's words, for the run and for --check.
    mkdir -p "$WORK/gone"
    (cd "$WORK/gone" && rmdir "$WORK/gone" &&
       "$KESTRL" > "$scratch/out" 2> "$scratch/err" < /dev/null)
    expect_equal "exit status" 76 "$?"
    expect_equal "the line" "kestrl: No such file or directory (error 76)" "$(cat "$scratch/err")"
    grep -qF "$(report_line "Path not found" 0047)" "$scratch/out" || fail "no report: $(tail -1 "$scratch/out")"
    mkdir -p "$WORK/gone"
    (cd "$WORK/gone" && rmdir "$WORK/gone" && "$KESTRL" --check > "$scratch/out" 2>&1 < /dev/null)
    expect_equal "--check's status" 76 "$?"
    grep -qF "No such file or directory" "$scratch/out" || fail "--check: $(tail -3 "$scratch/out")"
    ;;
  *) unknown_case ;;
esac
finish
