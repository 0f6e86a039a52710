#!/usr/bin/env bash
# The DOS emulator itself as the oracle: Debian's dosbox, run headless,
# shows which host file a DOS name is and which short names long host names
# get; kestrl, given the same configuration files, must agree.
#   dosbox_oracle.sh CASE KESTRL MAKE_USERS
# Cases:
#   mounts       a table of configurations: dosbox writes X:\USERS.DAT on
#                each drive it mounted, and kestrl --check resolves
#                X:\USERS.DAT to that file; a letter dosbox left unmounted
#                is unset in kestrl, with a warning naming the line
#   short_names  folders with long names in a scrambled listing order:
#                dosbox's own DIR gives their short names, and kestrl
#                resolves each to the folder dosbox writes into
#   board        a board whose KESTRL.CFG names C:\LONGBO~N\ counts its users
#                and writes its screen where dosbox writes
#   unit         the systemd unit's way of running a board, read from the
#                unit: KESTRL_DOSBOX_CONF in its conf file
#   limits       what DOSBox itself does with its lines: section headers,
#                blanks, control and zero bytes, an [autoexec] past its
#                4 096 bytes, a directory too long for it; each file writes
#                D:, E: and F:'s probes where they run, and kestrl --check
#                sets the letters whose probes DOSBox wrote
CASE=$1
KESTRL=$2
MAKE_USERS=$3
source "$(dirname "$0")/common.sh"
SOURCE_DIR=$(cd "$HERE/../.." && pwd)

# The unit needs no emulator; every other case does.
[ "$CASE" = unit ] || needs_tools dosbox

mkdir -p "$WORK/home" "$WORK/dosbox-cwd"

# run_dosbox CONF...: the emulator with these configuration files, without
# a display or sound, its own home (its user configuration is made there),
# in a working directory of its own; ended by its pid if it hangs.
run_dosbox() {
  local arguments=() conf pid
  for conf in "$@"; do arguments+=(-conf "$conf"); done
  (cd "$WORK/dosbox-cwd" &&
     SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$WORK/home" \
       dosbox "${arguments[@]}" > "$WORK/dosbox.log" 2>&1 < /dev/null) &
  pid=$!
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -- "$pid" 2>/dev/null
    fail "dosbox did not end: $(tail -3 "$WORK/dosbox.log")"
  fi
  wait "$pid" 2>/dev/null
}

# A board's KESTRL.CFG: the user file's directory and the screen's name.
board_config() {
  printf 'Kestrel Nest\r\nSysop\r\n%s\r\n%s\r\nHeading\r\nFooter\r\nTitle\r\n' "$2" "$3" > "$1"
}

# check_resolves LABEL LETTERDIR EXPECTED CONF...: kestrl --check, in the
# board on C:, resolves the user file LETTERDIR + USERS.DAT to EXPECTED (a
# host file), or, with EXPECTED empty, finds LETTERDIR's drive unset.
check_resolves() {
  local label=$1 dir=$2 expected=$3 arguments=() conf
  shift 3
  for conf in "$@"; do arguments+=("--dosbox-conf=$conf"); done
  board_config "$WORK/c/BOARD/KESTRL.CFG" "$dir" 'AGES'
  (cd "$WORK/c/BOARD" && HOME="$WORK/home" "$KESTRL" --check "${arguments[@]}" \
     > "$WORK/check" 2>&1 < /dev/null)
  status=$?
  echo "$label: ${dir}USERS.DAT is ${expected:-on no drive}"
  local found
  found=$(sed -n 's/^  user file      .*  is  \(.*USERS\.DAT\).*/\1/p' "$WORK/check")
  if [ -n "$expected" ]; then
    [ "$status" -le 1 ] || fail "$label: check status $status: $(tail -4 "$WORK/check")"
    expect_equal "$label: $dir" "$(realpath "$expected")" "$found"
  else
    expect_equal "$label: $dir unset: check status" 68 "$status"
    grep -qF "begins with the drive ${dir:0:2}, which stands for nothing here" "$WORK/check" ||
      fail "$label: no warning of the unset ${dir:0:2}: $(cat "$WORK/check")"
  fi
}

# The configurations: files a.conf (and b.conf), the letters they leave
# mounted or not, and the lines kestrl warns of. @W@ is the scratch
# directory. C: is always the board's drive.
write_conf() { printf '%s' "${2//@W@/$WORK}" > "$WORK/$1"; }
configuration() {
  rm -f "$WORK"/a.conf "$WORK"/b.conf
  case $1 in
    layered)
      write_conf a.conf $'[autoexec]\nmount c @W@/c\nmount d @W@/d1\nmount e @W@/d2\n'
      write_conf b.conf $'[sdl]\nfullscreen=false\n[autoexec]\nmount d @W@/d2\nmount f @W@/d3\n'
      confs=(a.conf b.conf); warned=("b.conf line 4") ;;
    unmount)
      write_conf a.conf $'[autoexec]\nmount c @W@/c\nmount d @W@/d1\nmount -u d\nmount d @W@/d2\nmount e @W@/d3\nMOUNT -U E:\n'
      confs=(a.conf); warned=() ;;
    spellings)
      write_conf a.conf $'[AUTOEXEC]\r\n@MOUNT C @W@/c\r\n# mount d @W@/d1\r\n  Mount E "@W@/with blank"  \r\nmount f ~/board\r\n'
      confs=(a.conf); warned=() ;;
    unfollowed)
      write_conf a.conf $'[autoexec]\nmount c @W@/c\nmount d relative\nmount e $HOME/board\nimgmount f @W@/disk.img -t iso\n'
      confs=(a.conf); warned=("a.conf line 3" "a.conf line 4" "a.conf line 5") ;;
    other_sections)
      write_conf a.conf $'mount d @W@/d1\n[dos]\nmount e @W@/d2\n[autoexec]\nmount c @W@/c\n'
      confs=(a.conf); warned=() ;;
    *) unknown_case ;;
  esac
}

case $CASE in
  mounts)
    mkdir -p "$WORK/c/BOARD" "$WORK/d1" "$WORK/d2" "$WORK/d3" "$WORK/with blank" \
             "$WORK/home/board"
    "$MAKE_USERS" "$WORK/c/BOARD/USERS.DAT" 3 3
    # Each letter's probe holds its letter: no two letters of a
    # configuration share a directory.
    probe=$'[autoexec]\n'
    for letter in D E F; do probe+="echo $letter > $letter:\\USERS.DAT"$'\n'; done
    printf '%sexit\n' "$probe" > "$WORK/probe.conf"
    for name in layered unmount spellings unfollowed other_sections; do
      configuration "$name"
      find "$WORK" -name USERS.DAT ! -path "$WORK/c/BOARD/*" -delete
      run_dosbox "${confs[@]/#/$WORK/}" "$WORK/probe.conf"
      for letter in D E F; do
        written=$(grep -rlx --include=USERS.DAT "$letter"$'\r' "$WORK" 2>/dev/null | head -1)
        check_resolves "$name" "$letter:\\" "$written" "${confs[@]/#/$WORK/}"
      done
      # The lines kestrl cannot follow are named.
      (cd "$WORK/c/BOARD" && HOME="$WORK/home" "$KESTRL" --check \
         "${confs[@]/#/--dosbox-conf=$WORK/}" > "$WORK/check" 2>&1 < /dev/null)
      for line in "${warned[@]}"; do
        grep -qF "  * $WORK/$line, " "$WORK/check" || fail "$name: no warning of $line"
      done
      [ "${#warned[@]}" -gt 0 ] || ! grep -qF "  * $WORK/" "$WORK/check" ||
        fail "$name: a warning of a line: $(grep -F "  * $WORK/" "$WORK/check")"
    done
    ;;
  short_names)
    mkdir -p "$WORK/c" "$WORK/out"
    # Created in a scrambled order, among enough names that a hashed
    # directory lists them in an order of its own.
    names=(LongBoardZeta LongBoardMid LongBoardQuux LongBoardAlpha LongBoardBeta
           "Long Board Name" my.board.dir .hidden.board abcdefghij abcdefghijk
           LongBoard.Files LONGBOARDCAPS)
    for i in $(seq 1 14); do names+=("LongBoardNumber$i"); done
    for name in "${names[@]}"; do echo "$name"; done | shuf > "$WORK/order"
    while IFS= read -r name; do mkdir "$WORK/c/$name"; done < "$WORK/order"
    printf '[autoexec]\nmount c %s/c\nmount d %s/out\ndir C:\\ > D:\\LIST.TXT\nexit\n' \
      "$WORK" "$WORK" > "$WORK/list.conf"
    run_dosbox "$WORK/list.conf"
    tr -d '\r' < "$WORK/out/LIST.TXT" |
      sed -n 's/^\([^ .]*~[0-9]*\) *\([^ <]*\) *<DIR>.*/\1 \2/p' |
      while read -r stem extension; do
        echo "$stem${extension:+.$extension}"
      done > "$WORK/aliases"
    [ "$(wc -l < "$WORK/aliases")" -ge 20 ] || fail "dosbox listed few short names: $(cat "$WORK/out/LIST.TXT")"
    { printf '[autoexec]\n'
      while read -r alias; do printf 'echo %s > C:\\%s\\USERS.DAT\n' "$alias" "$alias"; done < "$WORK/aliases"
      printf 'exit\n'; } > "$WORK/write.conf"
    printf '[autoexec]\nmount c %s/c\n' "$WORK" > "$WORK/a.conf"
    run_dosbox "$WORK/a.conf" "$WORK/write.conf"
    mkdir -p "$WORK/c/BOARD"
    while read -r alias; do
      written=$(grep -rlx --include=USERS.DAT "$alias"$'\r' "$WORK/c" | head -1)
      [ -n "$written" ] || { fail "dosbox wrote nothing for $alias"; continue; }
      check_resolves "short names" "C:\\$alias\\" "$written" "$WORK/a.conf"
      grep -qF "($alias is $(basename "$(dirname "$written")"))" "$WORK/check" ||
        fail "$alias: the check does not show the long name: $(grep 'user file' "$WORK/check")"
    done < "$WORK/aliases"
    ;;
  board)
    mkdir -p "$WORK/c/LongBoardOther" "$WORK/c/LongBoardName" "$WORK/c/LongBoardThird"
    board="$WORK/c/LongBoardName"
    "$MAKE_USERS" "$board/USERS.DAT" 40 7
    printf '[autoexec]\r\nmount c %s/c\r\n' "$WORK" > "$WORK/dosbox.conf"
    { printf '[autoexec]\n'
      for n in 1 2 3; do printf 'echo %s > C:\\LONGBO~%s\\ALIAS.TXT\n' "$n" "$n"; done
      printf 'exit\n'; } > "$WORK/alias.conf"
    run_dosbox "$WORK/dosbox.conf" "$WORK/alias.conf"
    n=$(tr -d '\r' < "$board/ALIAS.TXT")
    [ -n "$n" ] || fail "dosbox gave LongBoardName no short name"
    board_config "$board/KESTRL.CFG" "C:\\LONGBO~$n\\" "C:\\LONGBO~$n\\AGES"
    (cd "$board" && "$KESTRL" --dosbox-conf="$WORK/dosbox.conf" > "$WORK/out" 2> "$WORK/err" < /dev/null)
    expect_equal "the run's status" 0 "$?"
    # Where dosbox writes C:\LONGBO~N\AGES.BBS, and what the same users count
    # in a board of short names.
    printf '[autoexec]\necho x > C:\\LONGBO~%s\\AGES.BBS\nexit\n' "$n" > "$WORK/where.conf"
    cp "$board/AGES.BBS" "$WORK/AGES.BBS" 2>/dev/null || fail "no screen in $board: $(ls "$WORK/c"/*)"
    run_dosbox "$WORK/dosbox.conf" "$WORK/where.conf"
    expect_equal "dosbox's AGES.BBS is kestrl's" x$'\r' "$(cat "$board/AGES.BBS")"
    mkdir -p "$WORK/ref/BOARD"
    cp "$board/USERS.DAT" "$WORK/ref/BOARD/"
    board_config "$WORK/ref/BOARD/KESTRL.CFG" 'C:\BOARD\' 'C:\BOARD\AGES'
    (cd "$WORK/ref/BOARD" && KESTRL_DRIVE_C="$WORK/ref" "$KESTRL" > /dev/null 2>&1 < /dev/null) ||
      fail "the reference run failed"
    expect_bytes "the counts of the board's users" "$WORK/ref/BOARD/AGES.BBS" "$WORK/AGES.BBS"
    ;;
  unit)
    # The unit's own lines: its working directory (the instance's path), its
    # environment file and its commands, run as systemd runs them.
    unit="$SOURCE_DIR/packaging/systemd/kestrl@.service"
    mkdir -p "$WORK/srv/dosbox/c/BOARD"
    board="$WORK/srv/dosbox/c/BOARD"
    "$MAKE_USERS" "$board/USERS.DAT" 12 3
    board_config "$board/KESTRL.CFG" 'C:\BOARD\' 'C:\BOARD\AGES'
    printf '[autoexec]\r\nmount c %s/srv/dosbox/c\r\nc:\r\ncd board\r\n' "$WORK" > "$WORK/srv/dosbox/dosbox.conf"
    instance=$(systemd-escape --path "$board" 2>/dev/null || echo "${board#/}" | tr / -)
    working=$(sed -n 's/^WorkingDirectory=//p' "$unit")
    environment=$(sed -n 's/^EnvironmentFile=-\{0,1\}//p' "$unit")
    expect_equal "the unit's working directory" "%f" "$working"
    [ -n "$environment" ] || fail "the unit reads no environment file"
    conf="$WORK/${environment//%i/$instance}"
    mkdir -p "$(dirname "$conf")"
    echo "KESTRL_DOSBOX_CONF=$WORK/srv/dosbox/dosbox.conf" > "$conf"
    env_lines=()
    while IFS= read -r line; do env_lines+=("$line"); done < "$conf"
    while IFS= read -r command; do
      command=${command#-}
      command=${command//@KESTRL_UNIT_BINDIR@\/kestrl/$KESTRL}
      read -r -a words <<< "$command"
      (cd "$board" && env -i PATH=/usr/bin:/bin "${env_lines[@]}" "${words[@]}" \
         > "$WORK/out" 2> "$WORK/err" < /dev/null)
      status=$?
      case ${words[*]} in
        *--check*) [ "$status" -le 1 ] || fail "the unit's check: status $status: $(cat "$WORK/out")"
                   grep -qF "C:  $(realpath "$WORK/srv/dosbox/c")  ($WORK/srv/dosbox/dosbox.conf line 2)" "$WORK/out" ||
                     fail "the unit's check shows no C: from the file: $(cat "$WORK/out")" ;;
        *) expect_equal "the unit's run: status" 0 "$status" ;;
      esac
    done < <(sed -n 's/^ExecStart\(Pre\)\{0,1\}=//p' "$unit")
    [ -s "$board/AGES.BBS" ] || fail "the unit's run wrote no screen"
    ;;
  limits)
    mkdir -p "$WORK/c/BOARD" "$WORK/d1" "$WORK/d2" "$WORK/d3"
    "$MAKE_USERS" "$WORK/c/BOARD/USERS.DAT" 3 3
    probes=$'echo D > D:\\USERS.DAT\necho E > E:\\USERS.DAT\necho F > F:\\USERS.DAT\n'
    # Directories of 238 and 239 bytes: with DOSBox's final "/", 239 and 240.
    long="$WORK/long"
    while [ ${#long} -lt 228 ]; do long="$long/$(head -c $((228 - ${#long} > 100 ? 100 : 228 - ${#long})) /dev/zero | tr '\0' x)"; done
    long238="$long/$(head -c $((237 - ${#long})) /dev/zero | tr '\0' y)"
    long239="${long238}z"
    mkdir -p "$long238" "$long239"
    # pad BYTES LINES: LINES (each with its LF), then rem lines to make
    # BYTES of [autoexec] lines in all, then exit.
    pad() {
      local lines=$2 rest
      rest=$(( $1 - ${#lines} - 5 ))
      while [ "$rest" -gt 100 ]; do lines+="rem $(head -c 95 /dev/zero | tr '\0' x)"$'\n'; rest=$((rest - 100)); done
      printf '[autoexec]\n%srem %s\nexit\n' "$lines" "$(head -c $((rest - 5)) /dev/zero | tr '\0' x)"
    }
    mounts="mount d $WORK/d1"$'\n'"mount e $WORK/d2"$'\n'
    for name in sections blanks zero fits overflows echo_off_fits echo_off_overflows too_long; do
      case $name in
        sections) conf="mount d $WORK/d1"$'\n[AutoExec] more\n'"mount e $WORK/d2"$'\n[board]\n'"mount f $WORK/d3"$'\n[sdl\n'"$probes"$'exit\n'
                  conf=$'[ autoexec ]\n'"$conf" ;;
        blanks) conf=$'[autoexec]\n\t\f mount d '"$WORK/d1"$' \r\t\n\vmount e '"$WORK/d2"$'\nmount f '"$WORK/d"$'\x013\r\x1f\n'"$probes"$'exit\n' ;;
        # A line that begins with a zero byte is passed over; of a line
        # with one, DOSBox runs what comes before it, and no line after.
        zero) conf=$'[autoexec]\n'"mount e $WORK/d2"$'\n\x01'"mount d $WORK/d1"$'\n'"$probes"
              conf="$conf"$'exit\x01 x\n'"mount f $WORK/d3"$'\necho F > F:\\USERS.DAT\n' ;;
        fits) conf=$(pad 4063 "$mounts$probes") ;;
        overflows) conf=$(pad 4064 "$mounts$probes") ;;
        echo_off_fits) conf=$(pad 4052 $'@echo off\n'"$mounts$probes") ;;
        echo_off_overflows) conf=$(pad 4053 $'echo offline\n'"$mounts$probes") ;;
        too_long) conf="mount d $long238"$'\necho D > D:\\USERS.DAT\n'"mount f $WORK/d3"$'\necho F > F:\\USERS.DAT\n'
                  conf=$'[autoexec]\n'"$conf""mount e $long239"$'\necho E > E:\\USERS.DAT\n' ;;
      esac
      # Zero bytes where the file shows \x01 in the zero case.
      if [ "$name" = zero ]; then printf '%s' "$conf" | tr '\001' '\000' > "$WORK/a.conf"
      else printf '%s' "$conf" > "$WORK/a.conf"; fi
      find "$WORK" -name USERS.DAT ! -path "$WORK/c/BOARD/*" -delete
      run_dosbox "$WORK/a.conf"
      for letter in D E F; do
        written=$(grep -rlx --include=USERS.DAT "$letter"$'\r' "$WORK" 2>/dev/null | head -1)
        check_resolves "$name" "$letter:\\" "$written" "$WORK/a.conf"
      done
    done
    ;;
  *) unknown_case ;;
esac
finish
