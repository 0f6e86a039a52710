# An I/O error from a real file system (FUSE): reading the configuration or
# a record gives 57, writing the display screen gives 25, listing the board's
# directory (to find users.dat as USERS.DAT) gives 57. Whatever fails, the
# old display screen stays as it was and nothing is left beside it. kestrl
# --check, which writes nothing, tells the failures of reading with the
# host's own words. FUSE needs no root (fusermount3 mounts for any user).
#   eio.sh FILE:HOW KESTRL EIO_FS
CASE=$1
KESTRL=$(realpath "$2")
EIO_FS=$(realpath "$3")
source "$(dirname "$0")/common.sh"
[ -c /dev/fuse ] || skip "no /dev/fuse"
needs_tools fusermount3

board="$WORK/board"
mkdir -p "$board"
names=""
failure=$CASE
users=USERS.DAT
if [ "$CASE" = directory:list ]; then
  failure="/:list" names=lower users=users.dat
fi
KESTRL_EIO=$failure KESTRL_EIO_NAMES=$names "$EIO_FS" "$board" -f 2> "$WORK/fuse.err" &
fs=$!
for _ in $(seq 50); do mountpoint -q "$board" && break; sleep 0.1; done
if ! mountpoint -q "$board"; then
  kill "$fs" 2>/dev/null
  skip "cannot mount: $(cat "$WORK/fuse.err")"
fi
trap 'fusermount3 -u "$board" 2>/dev/null; wait "$fs" 2>/dev/null; rm -rf "$WORK"' EXIT

(cd "$board" && timeout 20 "$KESTRL" > "$WORK/out" 2> "$WORK/err" < /dev/null)
status=$?
case $CASE in
  KESTRL.CFG:read) expected="57 Device I/O error 0047" ;;
  USERS.DAT:read) expected="57 Device I/O error 0075" ;;
  AGES.BBS:write) expected="25 Device fault 00B8" ;;
  directory:list) expected="57 Device I/O error 0075" ;;
esac
read -r number message <<< "${expected% *}"
site=${expected##* }
expect_report "$number" "$message" "$site"
grep -qE "^kestrl: $board/.*: Input/output error \(error $number\)\$" "$WORK/err" ||
  fail "$CASE: stderr: $(cat "$WORK/err")"
expect_equal "$CASE: the old display screen" old "$(cat "$board/AGES.BBS")"
# The directory cannot be listed in one case: ask for each name instead.
for name in AGES.BBS KESTRL.CFG "$users"; do
  [ -e "$board/$name" ] || fail "$CASE: $name is gone"
done
(cd "$board" && timeout 20 "$KESTRL" --check > "$WORK/check" < /dev/null)
status=$?
if [ "$CASE" = AGES.BBS:write ]; then
  expect_equal "$CASE: --check, which writes nothing: exit status" 0 "$status"
else
  expect_equal "$CASE: --check: exit status" "$number" "$status"
  grep -qF ": Input/output error" "$WORK/check" || fail "$CASE: --check does not name the host's error: $(cat "$WORK/check")"
  grep -qF "error $number, $message" "$WORK/check" || fail "$CASE: --check does not give the error"
fi
if [ "$CASE" != directory:list ]; then
  expect_equal "$CASE: the files of the board" "AGES.BBS KESTRL.CFG $users" "$(ls "$board" | paste -sd' ')"
else
  [ -e "$board/USERS.DAT" ] && fail "$CASE: a USERS.DAT was created beside users.dat"
fi
finish
