# Failures the real host can be made to produce, each its own test:
#   real_host_errors.sh CASE KESTRL MAKE_USERS FD_LIMIT_PRELOAD
# A case whose condition cannot be set up here exits 77 (skipped); none
# needs root (the mounts are made in a user namespace for another user).
CASE=$1
KESTRL=$(realpath "$2")
PRELOAD=$(realpath "$4")
shift 4
source "$(dirname "$0")/common.sh"

board="$WORK/board"
mkdir -p "$board"
{ record '03-15-61 '; record '08-20-43 '; } > "$board/USERS.DAT"

# A display screen big enough to fill small media: a heading of 6000 bytes.
big_config() {
  { printf 'one\r\ntwo\r\n%s\r\n%s\r\n' "$1" "$2"
    head -c 6000 /dev/zero | tr '\0' 'h'
    printf '\r\nFooter\r\nTitle\r\n'; } > "$board/KESTRL.CFG"
}
case "$CASE" in
  disk_full_tmpfs)
    command -v unshare >/dev/null || skip "no unshare"
    unshare_mounts true || skip "cannot make a mount namespace"
    mkdir -p "$WORK/small"
    big_config "" "C:$WORK/small/AGES"
    # 4 KiB of room for a display screen of about 7 KiB: the old screen stays
    # and no new file is left.
    unshare_mounts bash -c "mount -t tmpfs -o size=4k tmpfs '$WORK/small' &&
      printf 'old screen' > '$WORK/small/AGES.BBS' &&
      cd '$board' && '$KESTRL' > '$WORK/out' < /dev/null; echo \$? > '$WORK/status';
      cp '$WORK/small/AGES.BBS' '$WORK/left.BBS'; ls -A '$WORK/small' > '$WORK/listing'"
    status=$(cat "$WORK/status")
    expect_report 61 "Disk full" 00B8
    expect_equal "the old display screen" "old screen" "$(cat "$WORK/left.BBS")"
    expect_equal "nothing left beside it" "AGES.BBS" "$(cat "$WORK/listing")"
    ;;
  disk_full_tmpfs_in_place)
    # The same, the screen written in place (a file bind-mounted over
    # itself, as one handed into a container): the blocks are reserved
    # before a byte is written (under strace, where it can trace: no write
    # of the screen), and the old screen stays whole.
    command -v unshare >/dev/null || skip "no unshare"
    unshare_mounts true || skip "cannot make a mount namespace"
    mkdir -p "$WORK/small"
    big_config "" "C:$WORK/small/AGES"
    tracer=""
    can_strace && tracer="strace -f -o $WORK/trace -e trace=fallocate,pwrite64"
    unshare_mounts bash -c "mount -t tmpfs -o size=4k tmpfs '$WORK/small' &&
      printf 'old screen' > '$WORK/small/AGES.BBS' &&
      mount --bind '$WORK/small/AGES.BBS' '$WORK/small/AGES.BBS' &&
      cd '$board' && $tracer '$KESTRL' > '$WORK/out' 2> '$WORK/err' < /dev/null; echo \$? > '$WORK/status';
      cp '$WORK/small/AGES.BBS' '$WORK/left.BBS'; ls -A '$WORK/small' > '$WORK/listing'"
    status=$(cat "$WORK/status")
    expect_report 61 "Disk full" 00B8
    expect_error_line "kestrl: $WORK/small/AGES.BBS: No space left on device (error 61)"
    expect_equal "the old display screen" "old screen" "$(cat "$WORK/left.BBS")"
    expect_equal "nothing left beside it" "AGES.BBS" "$(cat "$WORK/listing")"
    if [ -n "$tracer" ]; then
      expect_equal "the blocks refused" 1 "$(grep -c 'fallocate(.*= -1 ENOSPC' "$WORK/trace")"
      expect_equal "writes of the screen" 0 "$(grep -c 'pwrite64(' "$WORK/trace")"
    fi
    ;;
  dev_full)
    [ -w /dev/full ] || skip "no /dev/full"
    ln -s /dev/full "$board/AGES.BBS"
    big_config "" "AGES"
    run_in "$board"
    expect_report 61 "Disk full" 00B8
    expect_error_line "kestrl: $board/AGES.BBS: No space left on device (error 61)"
    ;;
  fsize_limit)
    command -v prlimit >/dev/null || skip "no prlimit"
    big_config "" "AGES"
    printf 'old screen' > "$board/AGES.BBS"
    run_in "$board" prlimit --fsize=1000
    expect_report 61 "Disk full" 00B8
    expect_error_line "kestrl: $board/AGES.BBS: Disk full (error 61)"
    expect_equal "the old display screen" "old screen" "$(cat "$board/AGES.BBS")"
    expect_equal "nothing left beside it" "AGES.BBS KESTRL.CFG USERS.DAT" "$(ls "$board" | paste -sd' ')"
    ;;
  fsize_limit_in_place)
    # ulimit -f 4 (4 KiB) and a screen of some 7 KiB written in place
    # (another user's in a sticky directory for root, which writes no file
    # with other names; a second name for another user): the limit is
    # compared with the new length before a byte is written (under strace,
    # where it can trace: no write of the screen).
    big_config "" "AGES"
    printf 'old screen' > "$board/AGES.BBS"
    if [ "$(id -u)" -eq 0 ]; then
      chmod 1777 "$board"
      chown 4242 "$board/AGES.BBS"
    else
      ln "$board/AGES.BBS" "$WORK/second-name.BBS"
    fi
    tracer=()
    can_strace && tracer=(strace -f -o "$WORK/trace" -e trace=pwrite64)
    run_in "$board" "${tracer[@]}" bash -c 'ulimit -f 4 && exec "$0"'
    expect_report 61 "Disk full" 00B8
    expect_error_line "kestrl: $board/AGES.BBS: File too large (error 61)"
    expect_equal "the old display screen" "old screen" "$(cat "$board/AGES.BBS")"
    expect_equal "nothing left beside it" "AGES.BBS KESTRL.CFG USERS.DAT" "$(ls "$board" | paste -sd' ')"
    if [ "${#tracer[@]}" -gt 0 ]; then
      expect_equal "writes of the screen" 0 "$(grep -c 'pwrite64(' "$WORK/trace")"
    fi
    ;;
  read_only_display | read_only_users)
    unshare_mounts true || skip "cannot make a mount namespace"
    mkdir -p "$WORK/ro"
    cp "$board/USERS.DAT" "$WORK/ro/USERS.DAT"
    printf 'old' > "$WORK/ro/AGES.BBS"
    if [ "$CASE" = read_only_display ]; then
      big_config "" "C:$WORK/ro/AGES"
    else
      big_config "C:$WORK/ro/" "AGES"
    fi
    unshare_mounts bash -c "mount --bind '$WORK/ro' '$WORK/ro' && mount -o remount,bind,ro '$WORK/ro' &&
      cd '$board' && '$KESTRL' > '$WORK/out' < /dev/null; echo \$? > '$WORK/status'" ||
      skip "cannot mount read-only"
    status=$(cat "$WORK/status")
    if [ "$CASE" = read_only_display ]; then
      expect_report 70 "Permission denied" 00B8
      expect_equal "the display file is as it was" old "$(cat "$WORK/ro/AGES.BBS")"
    else
      expect_equal "$CASE: exit status" 0 "$status"
      grep -q '@X05 2 ' "$board/AGES.BBS" || fail "the read-only user file was not counted"
    fi
    ;;
  access_refused_display | access_refused_users)
    # Root is refused only without the capabilities that override access.
    drop=""
    if [ "$(id -u)" -eq 0 ]; then
      command -v setpriv >/dev/null || skip "no setpriv"
      drop="setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search"
      $drop true 2>/dev/null || skip "cannot drop capabilities"
    fi
    if [ "$CASE" = access_refused_display ]; then
      printf 'old' > "$board/AGES.BBS"
      chmod 444 "$board/AGES.BBS"
      big_config "" "AGES"
      run_in "$board" $drop
      expect_report 75 "Path/File access error" 00B8
      expect_equal "the display file is as it was" old "$(cat "$board/AGES.BBS")"
    else
      chmod 444 "$board/USERS.DAT"
      big_config "" "AGES"
      run_in "$board" $drop
      expect_equal "$CASE: exit status" 0 "$status"
      grep -q '@X05 2 ' "$board/AGES.BBS" || fail "the read-only user file was not counted"
    fi
    ;;
  text_busy)
    cp "$(command -v sleep)" "$board/AGES.BBS"
    "$board/AGES.BBS" 30 &
    runner=$!
    sleep 0.2
    big_config "" "AGES"
    run_in "$board"
    kill "$runner"
    wait "$runner" 2>/dev/null
    expect_report 70 "Permission denied" 00B8
    expect_error_line "kestrl: $board/AGES.BBS: Text file busy (error 70)"
    cmp -s "$(command -v sleep)" "$board/AGES.BBS" || fail "the running program was changed"
    ;;
  directory_as_file)
    mkdir "$WORK/d1" "$WORK/d2" "$WORK/d3"
    mkdir "$WORK/d1/KESTRL.CFG"
    run_in "$WORK/d1"
    expect_report 75 "Path/File access error" 0047
    expect_error_line "kestrl: $WORK/d1/KESTRL.CFG: Path/File access error (error 75)"
    big_config "" "AGES"
    cp "$board/KESTRL.CFG" "$WORK/d2/" && mkdir "$WORK/d2/USERS.DAT"
    run_in "$WORK/d2"
    expect_report 75 "Path/File access error" 0075
    cp "$board/KESTRL.CFG" "$WORK/d3/" && mkdir "$WORK/d3/AGES.BBS"
    run_in "$WORK/d3"
    expect_report 75 "Path/File access error" 00B8
    ;;
  symlink_loop)
    ln -s AGES.BBS "$board/AGES.BBS"
    big_config "" "AGES"
    run_in "$board"
    expect_report 76 "Path not found" 00B8
    expect_error_line "kestrl: $board/AGES.BBS: Too many levels of symbolic links (error 76)"
    ;;
  too_many_files)
    nm -D "$KESTRL" 2>/dev/null | grep -q __asan_init && skip "the sanitizer runtime needs descriptors of its own"
    big_config "" "AGES"
    run_in "$board" env LD_PRELOAD="$PRELOAD" KESTRL_TEST_NOFILE=3
    expect_report 53 "File not found" 0047
    ;;
  *) unknown_case ;;
esac
finish
