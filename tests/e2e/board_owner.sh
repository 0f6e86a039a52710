# Root runs on boards that their own users set to trick them: a run of a
# board that belongs to another user goes as that user, one that stays root
# follows only root's links and writes no file with other hard links. Each
# case lists the files outside the board before and after and checks the
# status the manual gives.
#   board_owner.sh CASE KESTRL MAKE_USERS
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
source "$(dirname "$0")/common.sh"
needs_root
getent passwd nobody > /dev/null || skip "no user nobody"
NOBODY=$(id -u nobody)
NOGROUP=$(id -g nobody)
OTHER=4242  # a user of no account, who plants links
# Another user must be able to reach the boards.
chmod 755 "$WORK"
board="$WORK/board"
outside="$WORK/outside"
mkdir -p "$outside/rootonly" "$outside/other"
chmod 700 "$outside/rootonly"
printf 'secret\r\n' > "$outside/secret"
printf 'other board\r\n' > "$outside/other/AGES.BBS"

# fresh OWNER [SCREENBASE [USERDIR]]: a board of OWNER with a user file and
# its configuration, all OWNER's.
fresh() {
  rm -rf "$board"
  mkdir -p "$board"
  "$MAKE_USERS" "$board/USERS.DAT" 20 3
  write_config "$board/KESTRL.CFG" "${3:-}" "${2:-AGES}"
  chown -R "$1:$1" "$board"
}
# Every file and directory outside the board that a link or a line of the
# board names, with its owner, mode and contents.
outside_now() {
  (cd "$outside" && find . -printf '%p %y %U %m %s ' -exec sh -c \
     'if [ -f "$1" ]; then md5sum < "$1"; else echo; fi' sh {} \; | sort)
}
expect_nothing_outside() {
  outside_now > "$WORK/snapshot.after"
  cmp -s "$WORK/snapshot.before" "$WORK/snapshot.after" ||
    fail "$CASE: changed outside the board: $(diff "$WORK/snapshot.before" "$WORK/snapshot.after" | head -5)"
}
# attempt STATUS [PREFIX...]: runs kestrl in the board and checks its status
# and that nothing outside the board changed.
attempt() {
  local expected=$1
  shift
  outside_now > "$WORK/snapshot.before"
  run_in "$board" timeout 30 "$@"
  expect_equal "$CASE: exit status" "$expected" "$status"
  [ "$expected" = 0 ] || [ "$(wc -l < "$WORK/err")" -eq 1 ] || fail "$CASE: stderr is not one line"
  expect_nothing_outside
}

case $CASE in
  link_to_root_only)
    # The board's user links the screen into a root-only directory: the
    # run, as that user, cannot reach it.
    fresh "$NOBODY"
    ln -s "$outside/rootonly/profile.sh" "$board/AGES.BBS"
    chown -h "$NOBODY" "$board/AGES.BBS"
    attempt 75
    ;;
  link_to_root_file)
    fresh "$NOBODY"
    ln -s "$outside/secret" "$board/AGES.BBS"
    chown -h "$NOBODY" "$board/AGES.BBS"
    attempt 75
    ;;
  other_boards_screen)
    # Line 4 names another, root-owned board's screen.
    fresh "$NOBODY" "$outside/other/AGES"
    attempt 75
    ;;
  root_only_user_directory)
    # Line 3 names a root-only directory: no user file is created there.
    fresh "$NOBODY" AGES "$outside/rootonly/"
    attempt 75
    [ -e "$outside/rootonly/USERS.DAT" ] && fail "$CASE: a user file was created"
    ;;
  users_from_shadow)
    # USERS.DAT -> /etc/shadow: nothing of it is counted or shown, by the
    # run or by --check.
    [ -e /etc/shadow ] || skip "no /etc/shadow"
    fresh "$NOBODY"
    rm "$board/USERS.DAT"
    ln -s /etc/shadow "$board/USERS.DAT"
    chown -h "$NOBODY" "$board/USERS.DAT"
    attempt 75
    [ -e "$board/AGES.BBS" ] && fail "$CASE: a screen was written"
    (cd "$board" && "$KESTRL" --check > "$WORK/check" 2>&1 < /dev/null)
    expect_equal "$CASE: --check's status" 75 "$?"
    grep -q '^Users:' "$WORK/check" && fail "$CASE: --check counted users"
    grep -qF "runs as nobody (owner of $board)" "$WORK/check" || fail "$CASE: --check names no user"
    ;;
  foreign_link_in_root_board)
    # A root board with a subdirectory that nobody may write to, holding
    # nobody's link: the run stays root and follows only root's links.
    fresh 0 'SCREENS\AGES'
    mkdir "$board/SCREENS"
    chown "$NOBODY" "$board/SCREENS"
    ln -s "$outside/rootonly/AGES.BBS" "$board/SCREENS/AGES.BBS"
    chown -h "$NOBODY" "$board/SCREENS/AGES.BBS"
    attempt 70
    grep -q "Symbolic link owned by another user (error 70)" "$WORK/err" ||
      fail "$CASE: stderr: $(cat "$WORK/err")"
    ;;
  root_hard_link)
    # A hard link to a root file as the screen of a root board (a kernel
    # without protected hard links lets any user make one).
    fresh 0
    ln "$outside/secret" "$board/AGES.BBS"
    attempt 70
    ;;
  owner_taken_on)
    # A normal board of nobody's, run by root: the new screen is nobody's,
    # with its mode and access list; --check names nobody.
    needs_tools setfacl getfacl
    fresh "$NOBODY"
    printf 'old\r\n' > "$board/AGES.BBS"
    chown "$NOBODY:$NOGROUP" "$board/AGES.BBS"
    chmod 640 "$board/AGES.BBS"
    setfacl -m u:daemon:r "$board/AGES.BBS" || skip "no access lists here"
    acl=$(getfacl -cp "$board/AGES.BBS")
    attempt 0
    expect_equal "$CASE: owner, group and mode" "$NOBODY $NOGROUP 640" \
      "$(stat -c '%u %g %a' "$board/AGES.BBS")"
    expect_equal "$CASE: access list" "$acl" "$(getfacl -cp "$board/AGES.BBS")"
    grep -q '^@X0F' "$board/AGES.BBS" || fail "$CASE: no new screen"
    expect_equal "$CASE: the user file" "$NOBODY" "$(stat -c %u "$board/USERS.DAT")"
    (cd "$board" && "$KESTRL" --check > "$WORK/check" 2>&1 < /dev/null)
    grep -qxF "  runs as nobody (owner of $board)" "$WORK/check" ||
      fail "$CASE: --check: $(head -3 "$WORK/check")"
    # The configuration of another user in a root directory is enough.
    fresh 0
    chown "$NOBODY" "$board/KESTRL.CFG"
    chmod 777 "$board"
    attempt 0
    expect_equal "$CASE: the screen of the configuration's owner" "$NOBODY" \
      "$(stat -c %u "$board/AGES.BBS")"
    ;;
  supplementary_group)
    # A user whose group for the screen's directory only /etc/group gives
    # (a temporary user and group, removed on any exit): the run as that
    # user writes there. The account is read without the name service.
    needs_tools useradd userdel groupadd groupdel
    name="kst$$"
    trap 'userdel "$name" 2>/dev/null; groupdel "$name" 2>/dev/null; rm -rf "$WORK"' EXIT
    trap 'exit 1' INT TERM HUP
    groupadd "$name" || skip "cannot add a group"
    useradd -M -N -g "$NOGROUP" -G "$name" -s /usr/sbin/nologin "$name" || skip "cannot add a user"
    fresh "$name" 'SCREENS\AGES'
    chown -R "$name:$NOGROUP" "$board"
    mkdir -m 770 "$board/SCREENS"
    chown "0:$name" "$board/SCREENS"
    if can_strace; then
      attempt 0 strace -f -e trace=open,openat -o "$WORK/trace"
      grep -E 'nsswitch\.conf|libnss_' "$WORK/trace" && fail "$CASE: the name service was asked"
    else
      attempt 0
    fi
    expect_equal "$CASE: the screen's owner and group" "$(id -u "$name") $NOGROUP" \
      "$(stat -c '%u %g' "$board/SCREENS/AGES.BBS")"
    ;;
  home_of_owner)
    # "~" in a DOSBox mount line is the home of the user the run goes as:
    # the owner's home from /etc/passwd (a temporary user, removed on any
    # exit) when root takes the owner on, whatever HOME says; root's HOME
    # on root's own board.
    needs_tools useradd userdel
    name="kst$$"
    home="$WORK/home-$name"
    trap 'userdel "$name" 2>/dev/null; rm -rf "$WORK"' EXIT
    trap 'exit 1' INT TERM HUP
    useradd -M -N -g "$NOGROUP" -d "$home" -s /usr/sbin/nologin "$name" || skip "cannot add a user"
    mkdir -p "$home/drive" "$WORK/roothome/drive"
    "$MAKE_USERS" "$home/drive/USERS.DAT" 20 3
    cp "$home/drive/USERS.DAT" "$WORK/roothome/drive/USERS.DAT"
    chown -R "$name" "$home"
    for owner in "$name" 0; do
      fresh 0 AGES 'D:\'
      printf '[autoexec]\r\nmount d ~/drive\r\n' > "$board/dosbox.conf"
      chown -R "$owner:$NOGROUP" "$board"
      expected="$home/drive"
      [ "$owner" = 0 ] && expected="$WORK/roothome/drive"
      attempt 0 env HOME="$WORK/roothome" KESTRL_DOSBOX_CONF="$board/dosbox.conf"
      (cd "$board" && HOME="$WORK/roothome" "$KESTRL" --check --dosbox-conf=dosbox.conf \
         > "$WORK/check" 2>&1 < /dev/null)
      grep -qxF "  D:  $expected  (dosbox.conf line 2)" "$WORK/check" ||
        fail "$CASE: owner $owner: D: is not $expected: $(grep -A3 '^Drives' "$WORK/check")"
    done
    ;;
  directory_swapped)
    # A directory on the screen's way swapped for another user's link to a
    # victim's directory while strace holds the open of the screen from the
    # directory's descriptor: the screen goes where the directory was, or
    # the run refuses the link (70); the victim's file stays. As root, and
    # as nobody.
    can_strace || skip "strace is not installed or cannot trace here"
    victim="$outside/victim"
    for who in root nobody; do
      mkdir -p "$victim"
      printf 'victim\r\n' > "$victim/AGES.BBS"
      fresh 0 'SUB\AGES'
      chmod 1777 "$board"
      mkdir -m 777 "$board/SUB"
      prefix=()
      if [ "$who" = nobody ]; then
        chown -R "$NOBODY" "$victim"
        prefix=(setpriv --reuid="$NOBODY" --regid="$NOGROUP" --clear-groups)
      fi
      outside_now | grep -v '/victim' > "$WORK/snapshot.before"
      (cd "$board" && exec timeout 30 strace -f -o /dev/null -P "$board/SUB" \
         -e inject=all:delay_enter=500000 "${prefix[@]}" "$KESTRL" > "$WORK/out" 2>&1 < /dev/null) &
      runner=$!
      swapped=0
      for _ in $(seq 1000); do
        tracer=$(cat "/proc/$runner/task/$runner/children" 2>/dev/null | cut -d' ' -f1)
        pid=${tracer:+$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null | cut -d' ' -f1)}
        # The run's pid once setpriv has become it, held at the entry of an
        # openat (257) from a descriptor of the directory: the walk has it.
        read -r call from _ < "/proc/$pid/syscall" 2>/dev/null || call=""
        if [ -n "$pid" ] && [ "$call" = 257 ] && [ "${from#0x}" != "$from" ] &&
           [ $((from)) -lt 1024 ] &&
           [ "$(readlink "/proc/$pid/fd/$((from))" 2>/dev/null)" = "$board/SUB" ] &&
           grep -q 'tracing stop' "/proc/$pid/status" 2>/dev/null; then
          mv "$board/SUB" "$board/SUB.old" && ln -s "$victim" "$board/SUB" &&
            chown -h "$OTHER" "$board/SUB" && swapped=1
          break
        fi
        sleep 0.01
      done
      wait "$runner"
      status=$?
      expect_equal "$CASE as $who: the victim's file" victim "$(tr -d '\r' < "$victim/AGES.BBS")"
      [ -z "$(ls -A "$victim" | grep -v '^AGES.BBS$')" ] || fail "$CASE as $who: made in the victim's directory"
      if [ "$swapped" = 1 ]; then
        case $status in
          0) grep -q '^@X0F' "$board/SUB.old/AGES.BBS" || fail "$CASE as $who: the screen is not where the directory was" ;;
          70) ;;
          *) fail "$CASE as $who: exit status $status" ;;
        esac
      else
        echo "the run's call on the directory was never caught; the swap is not tested as $who"
      fi
      outside_now | grep -v '/victim' > "$WORK/snapshot.after"
      cmp -s "$WORK/snapshot.before" "$WORK/snapshot.after" || fail "$CASE as $who: changed outside the board"
      rm -rf "$victim"
    done
    ;;
  escaped_names)
    # A working directory whose name holds a terminal's title sequence, and
    # one with a newline: the line on stderr is one line, with neither byte.
    for name in $'x\e]2;OWNED\a' $'one\ntwo'; do
      dir="$WORK/$name"
      mkdir -p "$dir"
      run_in "$dir"
      expect_equal "$CASE: exit status" 53 "$status"
      expect_equal "$CASE: stderr lines" 1 "$(wc -l < "$WORK/err")"
      LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/err" && fail "$CASE: a control byte on stderr"
      shown=$(printf '%s' "$name" | od -An -c | tr -d ' ')  # for the message only
      grep -qF 'x\x1B]2;OWNED\x07/KESTRL.CFG' "$WORK/err" || grep -qF 'one\x0Atwo/KESTRL.CFG' "$WORK/err" ||
        fail "$CASE: $shown: stderr: $(od -c "$WORK/err" | head -3)"
    done
    # On a terminal: the pane's title stays what it was.
    if command -v tmux > /dev/null; then
      source "$HERE/tmux_pane.sh"
      start "$WORK" "true"
      finished
      title=$(tmux -S "$SOCK" display-message -p '#{pane_title}')
      start "$WORK/"$'x\e]2;OWNED\a' "'$KESTRL'"
      if wait_for_text "Hit any key to return to system"; then
        sleep_past_key_wait 200
        tmux -S "$SOCK" send-keys -t t x
        finished || fail "$CASE: the key did not end the run"
        expect_equal "$CASE: the pane's title" "$title" \
          "$(tmux -S "$SOCK" display-message -p '#{pane_title}')"
        screen_text | grep -qF 'x\x1B]2;OWNED\x07/KESTRL.CFG' || fail "$CASE: the line is not on the pane"
      fi
    fi
    # U+009B (a C1 CSI) in UTF-8 in lines 5 and 7 is quoted as \xC2\x9B.
    fresh 0 AGES
    printf 'one\r\ntwo\r\n\r\nAGES\r\nHead\xc2\x9b31m\r\nFooter\r\nTitle\xc2\x9b\r\n' > "$board/KESTRL.CFG"
    (cd "$board" && "$KESTRL" --check > "$WORK/check" 2>&1 < /dev/null)
    LC_ALL=C grep -q $'\xc2\x9b' "$WORK/check" && fail "$CASE: U+009B reached the terminal"
    expect_equal "$CASE: lines quoting U+009B" 2 "$(grep -c 'Line [57].*\\xC2\\x9B' "$WORK/check")"
    ;;
  *) unknown_case ;;
esac
finish
