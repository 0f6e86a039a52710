# Where the display file cannot be replaced whole, it is written in place:
# each case ends with status 0, the new screen under the old file's name and
# nothing left beside it; the access list and permissions stay whole.
#   replace_refused.sh CASE KESTRL MAKE_USERS [EIO_FS]
# Each case needs root (and a tool or file system); 77 is a skip.
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
EIO_FS=${4:+$(realpath "$4")}
source "$(dirname "$0")/common.sh"
needs_root
NOBODY=65534
chmod 755 "$WORK"

# board DIR: a small board whose screen is AGES.BBS, and the screen a run
# there writes, in $WORK/new.BBS.
board() {
  mkdir -p "$1"
  "$MAKE_USERS" "$1/USERS.DAT" 40 7
  write_config "$1/KESTRL.CFG" "" AGES
  reference_screen "$1"
}

# expect_new DIR STATUS: the run's status was 0, the new screen is in place
# and the directory holds only the board's files.
expect_new() {
  expect_equal "$CASE: exit status" 0 "$2"
  expect_bytes "$CASE: the new screen" "$WORK/new.BBS" "$1/AGES.BBS"
  expect_equal "$CASE: the board's files" "AGES.BBS KESTRL.CFG USERS.DAT" "$(ls -A "$1" | paste -sd' ')"
}

case "$CASE" in
  sticky_directory)
    # Another user's writable screen in a sticky directory: the rename is
    # refused (EPERM) to anyone but its owner.
    needs_tools setpriv
    dir="$WORK/shared"
    board "$dir"
    chmod 1777 "$dir"
    chmod 644 "$dir/USERS.DAT" "$dir/KESTRL.CFG"
    printf 'old\r\n' > "$dir/AGES.BBS"
    chown "$NOBODY" "$dir/AGES.BBS"
    chmod 666 "$dir/AGES.BBS"
    (cd "$dir" && setpriv --reuid=65533 --regid=65533 --clear-groups "$KESTRL" > /dev/null < /dev/null)
    expect_new "$dir" $?
    expect_equal "$CASE: the owner" "$NOBODY 666" "$(stat -c '%u %a' "$dir/AGES.BBS")"
    ;;
  bind_mount)
    # A screen handed in as a bind mount (as into a container): renaming
    # over a mount point is EBUSY.
    needs_tools unshare
    dir="$WORK/board"
    board "$dir"
    printf 'old\r\n' > "$WORK/handed.BBS"
    printf 'old\r\n' > "$dir/AGES.BBS"
    unshare -m --propagation private sh -c '
      mount --bind "$1/handed.BBS" "$2/AGES.BBS" || exit 77
      cd "$2" && "$3" > /dev/null < /dev/null
      status=$?
      cmp -s "$1/new.BBS" "$2/AGES.BBS" || status=99
      exit $status' sh "$WORK" "$dir" "$KESTRL"
    status=$?
    [ "$status" -eq 77 ] && skip "cannot bind-mount here"
    expect_equal "$CASE: exit status (99: not the new screen through the mount)" 0 "$status"
    expect_bytes "$CASE: the handed-in file" "$WORK/new.BBS" "$WORK/handed.BBS"
    expect_equal "$CASE: the board's files" "AGES.BBS KESTRL.CFG USERS.DAT" "$(ls -A "$dir" | paste -sd' ')"
    ;;
  append_only)
    # An append-only directory (ext4's chattr +a) takes new names but lets
    # none go: neither the rename over the old screen nor removing a new one.
    needs_tools mkfs.ext4
    needs_tools chattr
    board "$WORK/source"
    truncate -s 8M "$WORK/ext4.img"
    mkfs.ext4 -q -F "$WORK/ext4.img" 2>/dev/null || skip "mkfs.ext4 failed"
    mkdir "$WORK/mnt"
    unshare -m --propagation private sh -c '
      mount -o loop "$1/ext4.img" "$1/mnt" 2>/dev/null || exit 77
      mkdir "$1/mnt/board" && cp "$1/reference/USERS.DAT" "$1/reference/KESTRL.CFG" "$1/mnt/board/"
      printf "old\r\n" > "$1/mnt/board/AGES.BBS"
      chattr +a "$1/mnt/board" || exit 77
      (cd "$1/mnt/board" && "$2" > /dev/null < /dev/null)
      echo $? > "$1/status"
      cp "$1/mnt/board/AGES.BBS" "$1/got.BBS"
      ls -A "$1/mnt/board" | paste -sd" " > "$1/files"
      chattr -a "$1/mnt/board"
      umount "$1/mnt"' sh "$WORK" "$KESTRL"
    [ "$?" -eq 77 ] && skip "cannot mount an ext4 image or set its attributes here"
    expect_equal "$CASE: exit status" 0 "$(cat "$WORK/status")"
    expect_bytes "$CASE: the new screen" "$WORK/new.BBS" "$WORK/got.BBS"
    expect_equal "$CASE: the board's files" "AGES.BBS KESTRL.CFG USERS.DAT" "$(cat "$WORK/files")"
    ;;
  short_names)
    # A file system of short names (12 bytes, as 8.3) and without unnamed
    # files refuses the new file's name: the screen is written in place.
    dir="$WORK/fuse"
    mount_short_name_board "$dir"
    reference_screen "$dir"
    for run in 1 2; do
      (cd "$dir" && timeout 20 "$KESTRL" > /dev/null < /dev/null)
      expect_equal "$CASE: run $run: exit status" 0 "$?"
      expect_bytes "$CASE: run $run: the new screen" "$WORK/reference/AGES.BBS" "$dir/AGES.BBS"
      expect_equal "$CASE: run $run: the board's files" "AGES.BBS KESTRL.CFG USERS.DAT" "$(ls -A "$dir" | paste -sd' ')"
    done
    ;;
  access_list)
    # A board user granted read by an access list still reads the screen
    # after a run, and the group gains nothing.
    command -v setfacl >/dev/null || skip "setfacl is not installed (acl)"
    needs_tools setpriv
    dir="$WORK/board"
    board "$dir"
    printf 'old\r\n' > "$dir/AGES.BBS"
    chmod 600 "$dir/AGES.BBS"
    setfacl -m "u:$NOBODY:r" "$dir/AGES.BBS" 2>/dev/null || skip "no access lists on $(df --output=fstype "$dir" | tail -1)"
    setfattr -n user.kestrl.note -v kept "$dir/AGES.BBS" 2>/dev/null && xattr=1 || xattr=0
    getfacl -cp "$dir/AGES.BBS" > "$WORK/acl.before" 2>/dev/null
    mode=$(stat -c %a "$dir/AGES.BBS")
    (cd "$dir" && "$KESTRL" > /dev/null < /dev/null)
    expect_new "$dir" $?
    getfacl -cp "$dir/AGES.BBS" > "$WORK/acl.after" 2>/dev/null
    expect_bytes "$CASE: the access list" "$WORK/acl.before" "$WORK/acl.after"
    expect_equal "$CASE: the permissions" "$mode" "$(stat -c %a "$dir/AGES.BBS")"
    setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups cat "$dir/AGES.BBS" > "$WORK/read" ||
      fail "$CASE: the user granted read cannot read the screen"
    expect_bytes "$CASE: what that user reads" "$WORK/new.BBS" "$WORK/read"
    if [ "$xattr" = 1 ]; then
      expect_equal "$CASE: a user attribute" kept "$(getfattr --only-values -n user.kestrl.note "$dir/AGES.BBS" 2>/dev/null)"
    fi
    ;;
  default_acl)
    # An old screen without an access list, in a directory whose default
    # list lets another user read: the new screen carries no list either,
    # and that user still cannot read it.
    command -v setfacl >/dev/null || skip "setfacl is not installed (acl)"
    needs_tools setpriv
    dir="$WORK/board"
    board "$dir"
    printf 'old\r\n' > "$dir/AGES.BBS"
    chmod 640 "$dir/AGES.BBS"
    setfacl -d -m "u:$NOBODY:r" "$dir" 2>/dev/null || skip "no access lists on $(df --output=fstype "$dir" | tail -1)"
    getfacl -cp "$dir/AGES.BBS" > "$WORK/acl.before" 2>/dev/null
    (cd "$dir" && "$KESTRL" > /dev/null < /dev/null)
    expect_new "$dir" $?
    getfacl -cp "$dir/AGES.BBS" > "$WORK/acl.after" 2>/dev/null
    expect_bytes "$CASE: getfacl" "$WORK/acl.before" "$WORK/acl.after"
    expect_equal "$CASE: the permissions" 640 "$(stat -c %a "$dir/AGES.BBS")"
    setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups cat "$dir/AGES.BBS" > /dev/null 2>&1 &&
      fail "$CASE: the directory's default list let another user read the screen"
    ;;
  stale_temporaries)
    # What a run killed between naming its new file and renaming it left is
    # removed by the next run once it is a few minutes old; a fresh one (a
    # run at work now) and another user's stay.
    dir="$WORK/board"
    board "$dir"
    for name in AGES.BBS.kestrl-OLD123 AGES.BBS.kestrl-NEW456 AGES.BBS.kestrl-THEIRS; do
      printf 'left\r\n' > "$dir/$name"
    done
    touch -d '10 minutes ago' "$dir/AGES.BBS.kestrl-OLD123" "$dir/AGES.BBS.kestrl-THEIRS"
    chown "$NOBODY" "$dir/AGES.BBS.kestrl-THEIRS"
    (cd "$dir" && "$KESTRL" > /dev/null < /dev/null)
    expect_equal "$CASE: exit status" 0 "$?"
    expect_equal "$CASE: the board's files" \
      "AGES.BBS AGES.BBS.kestrl-NEW456 AGES.BBS.kestrl-THEIRS KESTRL.CFG USERS.DAT" \
      "$(ls -A "$dir" | paste -sd' ')"
    ;;
  *) unknown_case ;;
esac
finish
