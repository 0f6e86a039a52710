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

# A test whose condition cannot be set up here is skipped: status 77.
skip() {
  echo "skipped: $*"
  exit 77
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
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

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
