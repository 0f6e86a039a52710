# Shared by the end-to-end tests: a fresh board directory and checks that
# compare bytes. Each test script sources this file after setting KESTRL.

set -u
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Short enough to be named as a board names directories (8.3).
WORK=$(mktemp -d /tmp/kXXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0

# A build for another machine is tested here under its emulator
# (KESTRL_EMULATOR, "qemu-aarch64"): a small script stands for each program
# under test and runs it through the emulator. faketime works through it:
# the emulator's clock calls are the ones it fakes.
emulated() {
  local wrapper
  wrapper="$WORK/emulated-$(basename "$1")"
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$KESTRL_EMULATOR" "$1" > "$wrapper"
  chmod +x "$wrapper"
  echo "$wrapper"
}
if [ -n "${KESTRL_EMULATOR:-}" ]; then
  [ -n "${KESTRL:-}" ] && KESTRL=$(emulated "$KESTRL")
  [ -n "${MAKE_USERS:-}" ] && MAKE_USERS=$(emulated "$MAKE_USERS")
fi

# The day of this release (the latest changelog entry's), at noon: a day on
# which --check finds the clock set, for a check whose date is not the point.
RELEASE_DAY="$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$HERE/../../packaging/changelog" | head -1)" \
  +%Y-%m-%d) 12:00:00"

# A test whose condition cannot be set up here is skipped: status 77.
skip() {
  echo "skipped: $*"
  exit 77
}
needs_root() { [ "$(id -u)" -eq 0 ] || skip "needs root"; }
# needs_tools TOOL...: each on the PATH, or the test is skipped.
needs_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}
# can_strace: strace is installed and may trace here (not in every
# container). LeakSanitizer cannot run under a tracer: it is turned off.
can_strace() {
  command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null || return 1
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}
needs_strace() { can_strace || skip "strace is not installed or cannot trace here"; }

# A script of cases runs the one named by its first argument.
unknown_case() {
  echo "unknown case $CASE"
  exit 2
}

# unshare_mounts COMMAND...: runs COMMAND in a mount namespace of its own,
# its mounts private. Another user than root gets a user namespace with it,
# in which it may mount. Where the mounts cannot be made private (in a plain
# chroot, whose root is no mount point) they are taken unchanged, but only
# when none is shared, so that nothing mounted inside shows outside.
unshare_mounts() {
  local user=()
  [ "$(id -u)" -eq 0 ] || user=(-r)
  if unshare "${user[@]}" -m true 2>/dev/null; then
    unshare "${user[@]}" -m "$@"
  elif ! grep -q ' shared:' /proc/self/mountinfo 2>/dev/null &&
       unshare "${user[@]}" -m --propagation unchanged true 2>/dev/null; then
    unshare "${user[@]}" -m --propagation unchanged "$@"
  else
    return 125
  fi
}


# Mounts the FUSE board of $EIO_FS, whose names are at most 12 bytes long, at
# $1 (skips where FUSE is missing); sets fs to its pid and unmounts it at exit.
mount_short_name_board() {
  [ -n "$EIO_FS" ] || skip "no FUSE board built"
  [ -c /dev/fuse ] || skip "no /dev/fuse"
  needs_tools fusermount3
  fuse_dir=$1
  mkdir -p "$fuse_dir"
  KESTRL_EIO= KESTRL_EIO_NAME_MAX=12 "$EIO_FS" "$fuse_dir" -f 2> "$WORK/fuse.err" &
  fs=$!
  for _ in $(seq 50); do mountpoint -q "$fuse_dir" && break; sleep 0.1; done
  mountpoint -q "$fuse_dir" || { kill "$fs"; skip "cannot mount: $(cat "$WORK/fuse.err")"; }
  trap 'fusermount3 -u "$fuse_dir" 2>/dev/null; wait "$fs" 2>/dev/null; rm -rf "$WORK"' EXIT
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# reference_screen DIR: the screen that a plain run writes for DIR's
# KESTRL.CFG and USERS.DAT, made from copies of them in $WORK/reference
# (its AGES.BBS) and copied to $WORK/new.BBS.
reference_screen() {
  mkdir -p "$WORK/reference"
  cp "$1/USERS.DAT" "$1/KESTRL.CFG" "$WORK/reference/"
  (cd "$WORK/reference" && "$KESTRL" > /dev/null < /dev/null) || fail "the reference run failed"
  cp "$WORK/reference/AGES.BBS" "$WORK/new.BBS"
}

# expect_bytes LABEL EXPECTED_FILE ACTUAL_FILE
expect_bytes() {
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    echo "--- expected"; od -c "$2" | head -20
    echo "--- actual"; od -c "$3" | head -20
  fi
}

# expect_equal LABEL EXPECTED ACTUAL
expect_equal() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# A 256-byte record whose birth date (9 bytes at offset 91) is $1, written
# with printf escapes.
record() {
  printf '%-91s' "USER"
  printf "$1"
  printf '%156s' ""
}

# write_config FILE USERDIR SCREENBASE [TITLE]
write_config() {
  printf 'Kestrel Nest\r\nSysop\r\n%s\r\n%s\r\nKestrel Nest\r\nCounted every night\r\n%s\r\n' \
    "$2" "$3" "${4-Our callers by age}" > "$1"
}

# The console's fixed lines: the banner, the credit, and the bytes a run
# writes first to a redirected output.
BANNER_LINE="Kestrelbundhaven v1.0                    08-20-93"
CREDIT_LINE="Counts the users of a board in twelve age groups."
BANNER=$'\r\n'"$BANNER_LINE"$'\r\n'"$CREDIT_LINE"$'\r\n\r\n'

# sleep_past_key_wait MARGIN_MS: sleeps through the Linux terminal's pause
# before its key wait (a key sent sooner is dropped), and MARGIN_MS more.
sleep_past_key_wait() {
  local pause
  pause=$(sed -n 's/.*kKeyWaitPauseMilliseconds = \([0-9]*\);.*/\1/p' \
            "$HERE/../../src/linux_terminal/linux_terminal.h")
  [ -n "$pause" ] || { echo "no kKeyWaitPauseMilliseconds in linux_terminal.h"; exit 2; }
  sleep "$(printf '%d.%03d' $(((pause + $1) / 1000)) $(((pause + $1) % 1000)))"
}

# report_line MESSAGE SITE: the line that reports an error.
report_line() { printf '%s in module KESTRL   at address 1F3A:%s' "$1" "$2"; }

# run_in DIR [COMMAND PREFIX...]: runs kestrl in DIR with no input; its
# output in $WORK/out and $WORK/err, its status in $status.
run_in() {
  local dir=$1
  shift
  (cd "$dir" && "$@" "$KESTRL" > "$WORK/out" 2> "$WORK/err" < /dev/null)
  status=$?
}

# expect_report NUMBER MESSAGE SITE [LABEL]: the last run (its status in
# $status, its output in $WORK/out) ended with error NUMBER and reported
# MESSAGE at SITE. LABEL is the case's name by default.
expect_report() {
  local label=${4:-${CASE:-run}}
  expect_equal "$label: exit status" "$1" "$status"
  grep -qF "$(report_line "$2" "$3")" "$WORK/out" ||
    fail "$label: no report '$2' at $3 in: $(tr -d '\r' < "$WORK/out" | tail -2)"
}

# expect_error_line LINE [LABEL]: the last run's standard error (in
# $WORK/err) is LINE alone.
expect_error_line() {
  local label=${2:-${CASE:-run}}
  expect_equal "$label: the line on stderr" "$1" "$(cat "$WORK/err")"
  [ "$(wc -l < "$WORK/err")" -eq 1 ] || fail "$label: stderr is not one line"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
