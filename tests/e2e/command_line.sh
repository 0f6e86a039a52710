# The command line on the real binary, each case its own test:
#   command_line.sh CASE KESTRL MAKE_USERS
# options: --help, --version, -h, /? and a mistake, in tmux on the demo
#   board: the earlier lines stay, the cursor shows, the status is 0 (2 for
#   the mistake), the board's tree is unchanged and strace sees no board
#   file opened; --version's lines (LICENSE's copyright, the licence, no
#   warranty); --help wins after other options and before them.
# check_preview: --check in tmux on the demo board: each cell of its
#   preview is what ansilove draws for the display file that a run writes;
#   the tree is unchanged.
# drive_letters: a board laid out as an emulator's C: drive, with its own
#   DOS paths, runs with KESTRL_DRIVE_C; ".." above the drive and a letter
#   set for nothing give their errors.
# dumb_terminal: with TERM dumb or unset, what reaches the terminal (under
#   script) holds no escape byte, and the key wait still waits.
# colourless_terminal: a TERM whose terminfo entry has no colours (vt100,
#   vt220, one made here in either number format, found by TERMINFO,
#   TERMINFO_DIRS or HOME) gets the plain stream of TERM dumb byte for byte;
#   one with colours (xterm-256color, linux, screen) the stream of xterm.
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
source "$(dirname "$0")/common.sh"

demo_board() {
  mkdir -p "$1"
  cp "$HERE/../../examples/board/KESTRL.CFG" "$1/"
  "$MAKE_USERS" "$1/USERS.DAT"
}
# The tree's names, kinds, sizes, times and contents.
snapshot() {
  (cd "$1" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}

case "$CASE" in
  options)
    command -v tmux >/dev/null || skip "tmux is not installed"
    source "$HERE/tmux_pane.sh"
    board="$WORK/board"
    demo_board "$board"
    (cd "$board" && "$KESTRL" > /dev/null < /dev/null) || fail "the demo board's run failed"
    snapshot "$board" > "$WORK/before"
    for option in --help --version -h '/?' --bogus; do
      start "$board" "printf 'earlier one\\nearlier two\\n'; '$KESTRL' '$option'" 60
      finished || fail "$option did not end"
      expected=0
      [ "$option" = --bogus ] && expected=2
      expect_equal "$option: exit status" "$expected" "$(cat "$WORK/rc")"
      expect_equal "$option: the first line stays" "earlier one" "$(row 1)"
      expect_equal "$option: the second line stays" "earlier two" "$(row 2)"
      expect_equal "$option: the cursor shows" 1 "$(cursor | cut -d' ' -f3)"
      case "$option" in
        --version) expect_equal "$option: the version" "kestrl $KESTRL_VERSION" "$(row 3)" ;;
        --bogus) expect_equal "$option: the mistake" \
                   "kestrl: unknown option '--bogus' (try 'kestrl --help')" "$(row 3)" ;;
        *) expect_equal "$option: the usage" \
             "Usage: kestrl [--check] [--ans[=PATH]] [--asc[=PATH]] [--html[=PATH]]" "$(row 3)" ;;
      esac
    done
    # --version's lines: the version, LICENSE's copyright, the licence, no
    # warranty.
    "$KESTRL" --version > "$WORK/version" < /dev/null
    expect_equal "--version: its first line" "kestrl $KESTRL_VERSION" "$(sed -n 1p "$WORK/version")"
    expect_equal "--version: the copyright, LICENSE's" "$(grep -m1 '^Copyright ' "$HERE/../../LICENSE")" \
      "$(sed -n 2p "$WORK/version")"
    grep -q '^Licence MIT' "$WORK/version" || fail "--version names no licence"
    grep -q 'NO WARRANTY' "$WORK/version" || fail "--version does not say there is no warranty"
    # --help wins wherever it stands.
    for line in '--check --help' '--ans -h --bogus' '--version --help'; do
      # shellcheck disable=SC2086 # the options are words
      (cd "$board" && "$KESTRL" $line > "$WORK/out" 2> "$WORK/err" < /dev/null)
      expect_equal "$line: exit status" 0 "$?"
      grep -q '^Usage: kestrl ' "$WORK/out" && [ ! -s "$WORK/err" ] || fail "$line: no help"
    done
    snapshot "$board" > "$WORK/after"
    expect_bytes "the board's tree" "$WORK/before" "$WORK/after"
    if can_strace; then
      for option in --help --version -h '/?' --bogus; do
        (cd "$board" && strace -f -e trace=%file,%desc -o "$WORK/trace" "$KESTRL" "$option" \
           > /dev/null 2>&1 < /dev/null)
        grep -iE 'KESTRL\.CFG|USERS\.DAT|AGES\.BBS|getcwd|/dev/tty' "$WORK/trace" &&
          fail "$option: a board file was looked at"
        grep -qE 'ioctl\(.*TCSETS' "$WORK/trace" && fail "$option: the terminal's modes were set"
      done
    fi
    ;;
  check_preview)
    command -v tmux >/dev/null || skip "tmux is not installed"
    command -v ansilove >/dev/null || skip "ansilove is not installed"
    command -v pngtopnm >/dev/null || skip "pngtopnm (netpbm) is not installed"
    sfm=/usr/share/consoletrans/cp437.sfm.gz
    [ -e "$sfm" ] || skip "no $sfm (console-data)"
    source "$HERE/tmux_pane.sh"
    board="$WORK/board"
    demo_board "$board"
    # The display file a run writes, elsewhere, for ansilove.
    mkdir -p "$WORK/run"
    cp "$board/KESTRL.CFG" "$board/USERS.DAT" "$WORK/run/"
    (cd "$WORK/run" && "$KESTRL" > /dev/null < /dev/null) || fail "the run failed"
    snapshot "$board" > "$WORK/before"
    start "$board" "'$KESTRL' --check" 60
    finished || fail "--check did not end"
    expect_equal "--check: exit status" 0 "$(cat "$WORK/rc")"
    tmux -S "$SOCK" capture-pane -p -e -S 0 -E 59 > "$WORK/pane"
    heading=$(grep -n "The display screen as the board's callers will see it:" "$WORK/pane" | cut -d: -f1)
    if [ -z "$heading" ]; then
      fail "no preview in: $(head -30 "$WORK/pane")"
    else
      mkdir -p "$WORK/render"
      perl "$HERE/preview_against_ansilove.pl" "$WORK/run/AGES.BBS" "$WORK/pane" $((heading + 2)) \
        "$WORK/render" "$sfm" > "$WORK/compared" || fail "the preview differs: $(head -20 "$WORK/compared")"
      tail -1 "$WORK/compared"
    fi
    snapshot "$board" > "$WORK/after"
    expect_bytes "the board's tree" "$WORK/before" "$WORK/after"
    ;;
  drive_letters)
    # An emulator's C: drive: C:\BOARD holds the board, in its own DOS paths.
    dosc="$WORK/dosc"
    demo_board "$dosc/BOARD"
    mv "$dosc/BOARD/USERS.DAT" "$dosc/BOARD/users.dat"
    printf 'Kestrel Nest\r\nSysop\r\nC:\\BOARD\\\r\nC:\\BOARD\\AGES\r\nHeading\r\nFooter\r\nTitle\r\n' \
      > "$dosc/BOARD/KESTRL.CFG"
    mkdir -p "$WORK/reference"
    printf 'Kestrel Nest\r\nSysop\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' > "$WORK/reference/KESTRL.CFG"
    cp "$dosc/BOARD/users.dat" "$WORK/reference/USERS.DAT"
    (cd "$WORK/reference" && "$KESTRL" > /dev/null < /dev/null) || fail "the reference run failed"
    (cd "$dosc/BOARD" && KESTRL_DRIVE_C="$dosc" "$KESTRL" > "$WORK/out" < /dev/null)
    expect_equal "mapped C: exit status" 0 "$?"
    expect_bytes "mapped C: the counts" "$WORK/reference/AGES.BBS" "$dosc/BOARD/AGES.BBS"
    grep -q 'Creating Display Screen: C:\\BOARD\\AGES.BBS' "$WORK/out" || fail "mapped C: no progress line"
    # Unset, C: is the root directory: the board's paths lead nowhere.
    (cd "$dosc/BOARD" && "$KESTRL" > "$WORK/out" < /dev/null)
    expect_equal "C: unset: exit status" 76 "$?"
    # .. above the drive's directory, a letter set for nothing, a directory
    # that is not there.
    for line3 in 'C:\..\BOARD\' 'D:\BOARD\'; do
      printf 'one\r\ntwo\r\n%s\r\nAGES\r\nH\r\nF\r\nT\r\n' "$line3" > "$dosc/BOARD/KESTRL.CFG"
      run_in "$dosc/BOARD" env KESTRL_DRIVE_C="$dosc"
      case $line3 in
        C:*) expect_report 64 "Bad file name" 0075 "$line3" ;;
        D:*) expect_report 68 "Device unavailable" 0075 "$line3" ;;
      esac
    done
    # Relative names stop at the drive's root too: nothing outside C:'s
    # directory is read or created.
    for lines in '..\..\OUTSIDE\|AGES' '|..\..\OUTSIDE\AGES' 'C:..\..\X\|AGES'; do
      printf 'one\r\ntwo\r\n%s\r\n%s\r\nH\r\nF\r\nT\r\n' "${lines%|*}" "${lines#*|}" \
        > "$dosc/BOARD/KESTRL.CFG"
      before=$(ls -A "$WORK")
      (cd "$dosc/BOARD" && KESTRL_DRIVE_C="$dosc" "$KESTRL" > "$WORK/out" < /dev/null)
      expect_equal "$lines: exit status" 64 "$?"
      expect_equal "$lines: the files beside C:'s directory" "$before" "$(ls -A "$WORK")"
    done
    # D: and D:NAME are on drive D:, at its root: D:'s users are counted and
    # its screen written there.
    dosd="$WORK/dosd"
    mkdir -p "$dosd"
    "$MAKE_USERS" "$dosd/USERS.DAT" 5 5
    printf 'one\r\ntwo\r\nD:\r\nD:AGES\r\nH\r\nF\r\nT\r\n' > "$dosc/BOARD/KESTRL.CFG"
    printf 'one\r\ntwo\r\n\r\nAGES\r\nH\r\nF\r\nT\r\n' > "$WORK/reference/KESTRL.CFG"
    cp "$dosd/USERS.DAT" "$WORK/reference/USERS.DAT"
    (cd "$WORK/reference" && "$KESTRL" > /dev/null < /dev/null) || fail "the D: reference run failed"
    rm -f "$dosc/BOARD/AGES.BBS"
    (cd "$dosc/BOARD" && KESTRL_DRIVE_C="$dosc" KESTRL_DRIVE_D="$dosd" "$KESTRL" > "$WORK/out" < /dev/null)
    expect_equal "D: exit status" 0 "$?"
    expect_bytes "D: the counts of D:'s users" "$WORK/reference/AGES.BBS" "$dosd/AGES.BBS"
    [ -e "$dosc/BOARD/AGES.BBS" ] && fail "D: a screen was written on C:"
    printf 'one\r\ntwo\r\nC:\\BOARD\\\r\nAGES\r\nH\r\nF\r\nT\r\n' > "$dosc/BOARD/KESTRL.CFG"
    (cd "$dosc/BOARD" && KESTRL_DRIVE_C="$WORK/nowhere" "$KESTRL" > "$WORK/out" < /dev/null)
    expect_equal "a drive of a missing directory: exit status" 68 "$?"    # A board outside every set drive: its KESTRL.CFG, and the names without
    # a letter, are in the working directory, as with C: unset; a name with
    # a letter stays on its drive.
    outside="$WORK/srv/board"
    demo_board "$outside"
    (cd "$outside" && "$KESTRL" > /dev/null < /dev/null) || fail "outside: the run with C: unset failed"
    cp "$outside/AGES.BBS" "$WORK/outside.BBS"
    rm "$outside/AGES.BBS"
    run_in "$outside" env KESTRL_DRIVE_C="$dosc"
    expect_equal "outside C:: exit status" 0 "$status"
    expect_bytes "outside C:: the screen in the working directory" "$WORK/outside.BBS" "$outside/AGES.BBS"
    (cd "$outside" && KESTRL_DRIVE_C="$dosc" "$KESTRL" --check > "$WORK/check" < /dev/null)
    expect_equal "outside C:: --check's status" 0 "$?"
    grep -qF "configuration  $outside/KESTRL.CFG  is  $outside/KESTRL.CFG" "$WORK/check" ||
      fail "outside C:: --check does not read the working directory's KESTRL.CFG"
    grep -qF "(on no drive: KESTRL.CFG and the names without a drive letter are in it)" "$WORK/check" ||
      fail "outside C:: --check does not say the working directory is on no drive"
    printf 'one\r\ntwo\r\n\r\nC:AGES\r\nH\r\nF\r\nT\r\n' > "$outside/KESTRL.CFG"
    rm -f "$dosc/AGES.BBS"
    run_in "$outside" env KESTRL_DRIVE_C="$dosc"
    expect_equal "outside C:, C:AGES: exit status" 0 "$status"
    [ -e "$dosc/AGES.BBS" ] || fail "outside C:, C:AGES: the screen is not at C:'s root"
    ;;
  continued)
    # Stopped from outside at the key wait and continued after the terminal's
    # modes were changed (as a shell does at fg): the run's modes come back.
    command -v tmux >/dev/null || skip "tmux is not installed"
    source "$HERE/tmux_pane.sh"
    board="$WORK/board"
    mkdir -p "$board"
    start "$board" "sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$KESTRL\"'"
    wait_for_text "Hit any key to return to system"
    tty=$(tmux -S "$SOCK" display-message -p '#{pane_tty}')
    pid=$(cat "$WORK/pid")
    has_mode() { stty -F "$tty" -a | tr ' ' '\n' | grep -qx -- "$1"; }
    # The key wait's own modes are set after its pause.
    for _ in $(seq 100); do has_mode -icanon && break; sleep 0.05; done
    has_mode -icanon && has_mode -echo || fail "the key wait's modes were never set"
    kill -STOP "$pid"
    stty -F "$tty" echo icanon
    kill -CONT "$pid"
    for _ in $(seq 100); do has_mode -icanon && break; sleep 0.05; done
    has_mode -icanon || fail "after SIGCONT: the shell's modes stayed (icanon)"
    has_mode -echo || fail "after SIGCONT: the shell's modes stayed (echo)"
    tmux -S "$SOCK" send-keys x
    finished || fail "the run did not end after a key"
    expect_equal "exit status" 53 "$(cat "$WORK/rc" 2>/dev/null)"
    ;;
  small_faults)
    # Output that cannot be written ends what only prints with status 3 and
    # a line on the standard error.
    board="$WORK/board"
    demo_board "$board"
    for option in --help --version --check; do
      (cd "$board" && "$KESTRL" "$option" > /dev/full 2> "$WORK/err" < /dev/null)
      expect_equal "$option > /dev/full: exit status" 3 "$?"
      expect_equal "$option > /dev/full: the message" \
        "kestrl: the output could not be written: No space left on device" "$(cat "$WORK/err")"
    done
    # A UTF-8 locale named but not installed: the preview is drawn in UTF-8.
    (cd "$board" && env -u LC_ALL -u LC_CTYPE LANG=xx_XX.UTF-8 "$KESTRL" --check > "$WORK/out" 2>&1 < /dev/null)
    grep -q $'\xe2\x94\x8c' "$WORK/out" || fail "a missing UTF-8 locale: no box drawn in UTF-8"
    grep -q $'\xda' "$WORK/out" && fail "a missing UTF-8 locale: raw code page 437 bytes"
    # Five descriptors are enough: the three standard streams and two more
    # (those the test's runner left open are closed first; a sanitizer's
    # runtime needs descriptors of its own).
    if ! nm -D "$KESTRL" 2>/dev/null | grep -q __asan_init; then
      (cd "$board" && for fd in $(ls /proc/$BASHPID/fd); do
         [ "$fd" -gt 2 ] && eval "exec $fd>&-"; done 2>/dev/null
       ulimit -n 5 && "$KESTRL" > /dev/null < /dev/null)
      expect_equal "ulimit -n 5: exit status" 0 "$?"
      expect_equal "ulimit -n 5: the board's files" "AGES.BBS KESTRL.CFG USERS.DAT" \
        "$(ls "$board" | paste -sd' ')"
    fi
    ;;
  dumb_terminal)
    command -v script >/dev/null || skip "script (bsdutils) is not installed"
    board="$WORK/board"
    demo_board "$board"
    for term in dumb unset xterm; do
      if [ "$term" = unset ]; then set_term="unset TERM"; else set_term="export TERM=$term"; fi
      (cd "$board" && script -qefc "$set_term; '$KESTRL'" "$WORK/typescript" > /dev/null < /dev/null)
      expect_equal "TERM $term: exit status" 0 "$?"
      if [ "$term" = xterm ]; then
        grep -q $'\e' "$WORK/typescript" || fail "TERM xterm: no escape sequences at all"
      else
        grep -q $'\e' "$WORK/typescript" && fail "TERM $term: an escape byte reached the terminal"
        grep -q 'Creating Display Screen: AGES.BBS' "$WORK/typescript" || fail "TERM $term: no progress line"
      fi
    done
    # A failure on a dumb terminal still waits for a key.
    rm "$board/KESTRL.CFG"
    (cd "$board" && { sleep_past_key_wait 1000; printf x; } | script -qefc "export TERM=dumb; '$KESTRL'" "$WORK/typescript" > /dev/null)
    expect_equal "TERM dumb, no configuration: exit status" 53 "$?"
    grep -q 'Hit any key to return to system' "$WORK/typescript" || fail "TERM dumb: no key wait"
    grep -q $'\e' "$WORK/typescript" && fail "TERM dumb, key wait: an escape byte reached the terminal"
    ;;
  colourless_terminal)
    command -v script >/dev/null || skip "script (bsdutils) is not installed"
    PYTHON=/usr/bin/python3
    [ -x "$PYTHON" ] || skip "no /usr/bin/python3"
    board="$WORK/board"
    demo_board "$board"
    # shown ENV...: what reaches the terminal of a run, without script's own
    # first and last lines.
    shown() {
      (cd "$board" && script -qefc "env $* '$KESTRL'" "$WORK/typescript" > /dev/null < /dev/null) ||
        fail "$*: exit status $?"
      sed '1d;$d' "$WORK/typescript"
    }
    # Entries made here: one without colours (legacy numbers), one with 256
    # in the extended format under its letter's code, and a vt100 that has
    # colours, to be found before the system's.
    "$PYTHON" - "$WORK/terminfo" <<'PY'
import os, struct, sys
def entry(names, numbers, extended):
    names = names.encode() + b'\0'
    body = names + b'\1\1'
    body += b'\0' * (len(body) % 2)
    number = '<i' if extended else '<h'
    return (struct.pack('<6h', 0o1036 if extended else 0o432, len(names), 2, len(numbers), 0, 0)
            + body + b''.join(struct.pack(number, n) for n in numbers))
for sub, name, numbers, extended in (('k', 'kestrl-mono', [80, 8, 24], False),
                                     ('6b', 'kestrl-wide', [-1] * 13 + [256, 64], True),
                                     ('v', 'vt100', [-1] * 13 + [8, 64], False)):
    os.makedirs(os.path.join(sys.argv[1], sub), exist_ok=True)
    open(os.path.join(sys.argv[1], sub, name), 'wb').write(entry(name, numbers, extended))
PY
    shown TERM=xterm > "$WORK/colours"
    shown TERM=dumb > "$WORK/plain"
    grep -q $'\e' "$WORK/colours" || fail "TERM xterm: no escape sequences at all"
    grep -q 'Creating Display Screen: AGES.BBS' "$WORK/plain" || fail "TERM dumb: no progress line"
    # TERM ENTRY-PLACE EXPECTED: the system's entries (where they are), then
    # the ones made here by TERMINFO, TERMINFO_DIRS and HOME.
    while read -r term place expected; do
      case "$place" in
        system) set -- TERM="$term"
                [ -e "/lib/terminfo/${term:0:1}/$term" ] || [ -e "/usr/share/terminfo/${term:0:1}/$term" ] ||
                  { echo "no entry for $term here"; continue; } ;;
        terminfo) set -- TERM="$term" TERMINFO="$WORK/terminfo" ;;
        dirs) set -- TERM="$term" TERMINFO_DIRS="$WORK/nowhere:$WORK/terminfo:" ;;
        home) rm -rf "$WORK/home"; mkdir -p "$WORK/home"; cp -r "$WORK/terminfo" "$WORK/home/.terminfo"
              set -- TERM="$term" HOME="$WORK/home" ;;
      esac
      shown "$@" > "$WORK/shown"
      expect_bytes "$* shows the $expected stream" "$WORK/$expected" "$WORK/shown"
    done <<'CASES'
vt100 system plain
vt220 system plain
xterm-256color system colours
linux system colours
screen system colours
kestrl-mono terminfo plain
kestrl-mono dirs plain
kestrl-mono home plain
kestrl-wide terminfo colours
kestrl-wide dirs colours
vt100 terminfo colours
CASES
    ;;
  *) unknown_case ;;
esac
finish
