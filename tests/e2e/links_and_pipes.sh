# A root run in a board directory that anyone may write to: links that
# another user could have planted end the run with 70 and change nothing
# outside the board; a pipe as the user file is 75 without waiting.
#   links_and_pipes.sh KESTRL MAKE_USERS
KESTRL=$(realpath "$1")
MAKE_USERS=$(realpath "$2")
source "$(dirname "$0")/common.sh"
needs_root
NOBODY=65534
chmod 755 "$WORK"
outside="$WORK/outside"
mkdir -p "$outside"
printf 'secret\r\n' > "$outside/secret"

# fresh [SCREENBASE]: a world-writable board with a user file.
fresh() {
  rm -rf "$WORK/board"
  mkdir -p "$WORK/board"
  chmod 1777 "$WORK/board"
  "$MAKE_USERS" "$WORK/board/USERS.DAT" 20 3
  write_config "$WORK/board/KESTRL.CFG" "" "${1:-AGES}"
}
run() { (cd "$WORK/board" && timeout 20 "$KESTRL" > "$WORK/out" < /dev/null); }
outside_is() { expect_equal "$1: outside the board" "secret" "$(ls -A "$outside" | paste -sd' ')"; }

# A dangling user-file link of another user (as /etc/nologin would be).
fresh
rm "$WORK/board/USERS.DAT"
ln -s "$outside/nologin" "$WORK/board/USERS.DAT"
chown -h "$NOBODY" "$WORK/board/USERS.DAT"
run
expect_equal "dangling user-file link: exit status" 70 "$?"
outside_is "dangling user-file link"

# An existing link of another user to a file root may read.
fresh
rm "$WORK/board/USERS.DAT"
ln -s "$outside/secret" "$WORK/board/USERS.DAT"
chown -h "$NOBODY" "$WORK/board/USERS.DAT"
run
expect_equal "foreign user-file link: exit status" 70 "$?"
[ -e "$WORK/board/AGES.BBS" ] && fail "foreign user-file link: a screen was written"

# A directory on the screen's way that is another user's link.
fresh 'SCREENS\AGES'
ln -s "$outside" "$WORK/board/SCREENS"
chown -h "$NOBODY" "$WORK/board/SCREENS"
run
expect_equal "foreign directory link: exit status" 70 "$?"
outside_is "foreign directory link"

# The screen a hard link of another user's to a file outside.
fresh
ln "$outside/secret" "$WORK/board/AGES.BBS"
chown "$NOBODY" "$outside/secret"
run
expect_equal "foreign hard link: exit status" 70 "$?"
expect_equal "foreign hard link: the other file" "secret" "$(tr -d '\r' < "$outside/secret")"
chown 0 "$outside/secret"

# The running user's own link is followed.
fresh
mv "$WORK/board/USERS.DAT" "$outside/users"
ln -s "$outside/users" "$WORK/board/USERS.DAT"
run
expect_equal "own link: exit status" 0 "$?"
rm "$outside/users"

# A pipe as the user file, and as the screen's user file on the way: 75 at
# once, with no writer to wait for.
fresh
rm "$WORK/board/USERS.DAT"
mkfifo "$WORK/board/USERS.DAT"
run
expect_equal "pipe as the user file: exit status" 75 "$?"
# A pipe swapped in for the user file just before it is opened (strace holds
# each call made from the board's directory for a moment; the swap is made
# while the open of the user file itself, from the held directory, is held):
# 75 at once, not a run waiting for a writer.
if can_strace && [ "$(uname -m)" = x86_64 ]; then
  fresh
  (cd "$WORK/board" && exec timeout 30 strace -f -o /dev/null -P "$WORK/board" \
     -e inject=all:delay_enter=300000 "$KESTRL" > "$WORK/out" < /dev/null) &
  runner=$!
  swapped=0
  # held_name PID ADDRESS: the name a held call was given, read from the
  # run's memory.
  held_name() {
    perl -e 'open(my $m, "<", "/proc/$ARGV[0]/mem") or exit; seek($m, hex($ARGV[1]), 0);
             read($m, my $name, 64); $name =~ s/\0.*//s; print $name' "$1" "$2" 2>/dev/null
  }
  for _ in $(seq 600); do
    # The run: the child of strace, the child of timeout ($runner).
    tracer=$(cat "/proc/$runner/task/$runner/children" 2>/dev/null | cut -d' ' -f1)
    pid=${tracer:+$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null | cut -d' ' -f1)}
    # 257: openat, held at its entry, of USERS.DAT and not as a path only
    # (0x200000, O_PATH: the walk's look at it).
    read -r call _ name flags _ < "/proc/$pid/syscall" 2>/dev/null || call=""
    if [ -n "$pid" ] && [ "$call" = 257 ] && [ $((flags & 0x200000)) -eq 0 ] &&
       [ "$(held_name "$pid" "$name")" = USERS.DAT ]; then
      rm "$WORK/board/USERS.DAT" && mkfifo "$WORK/board/USERS.DAT" && swapped=1
      break
    fi
    sleep 0.01
  done
  wait "$runner"
  status=$?
  if [ "$swapped" = 1 ]; then
    expect_equal "pipe swapped in before the open: exit status" 75 "$status"
  else
    echo "the open of the user file was never caught; the swap is not tested"
  fi
fi
# A device as the configuration is refused unopened.
fresh
rm "$WORK/board/KESTRL.CFG"
ln -s /dev/zero "$WORK/board/KESTRL.CFG"
run
expect_equal "device as the configuration: exit status" 75 "$?"
finish
