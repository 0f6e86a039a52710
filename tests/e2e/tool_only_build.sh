# README's run command on a machine without GoogleTest: a copy of the
# sources builds the tool alone and runs it on the demo board, with
# GoogleTest's headers, sources and CMake files hidden by empty directories
# mounted over them (in a mount namespace of this test's own).
#   tool_only_build.sh SOURCE_DIR
SOURCE=$(realpath "$1")
source "$(dirname "$0")/common.sh"
command -v unshare >/dev/null || skip "no unshare"
unshare_mounts true || skip "cannot make a mount namespace"

# The sources as a fresh clone has them.
mkdir -p "$WORK/src"
if git -C "$SOURCE" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$SOURCE" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -xf - -C "$WORK/src"
else
  (cd "$SOURCE" && tar --exclude=./build -cf - .) | tar -xf - -C "$WORK/src"
fi
mkdir -p "$WORK/empty"

# What runs in the namespace: hide, check that it is hidden, build and run.
{
  echo 'set -u'
  for path in /usr/include/gtest /usr/include/gmock /usr/src/googletest /usr/lib/*/cmake/GTest \
              /usr/lib/*/cmake/GMock; do
    # Links (such as /usr/src/gtest) lead into these and need no mount.
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      echo "mount --bind '$WORK/empty' '$path' || exit 3"
    fi
  done
  echo "cd '$WORK/src' || exit 3"
  echo "cmake -S . -B '$WORK/with-tests' -G Ninja > '$WORK/with-tests.log' 2>&1 && touch '$WORK/not-hidden'"
  echo "cmake --workflow --preset demo > '$WORK/demo.log' 2>&1"
  echo "echo \$? > '$WORK/status'"
} > "$WORK/inside.sh"
unshare_mounts bash "$WORK/inside.sh" || skip "cannot hide GoogleTest here"

[ -e "$WORK/not-hidden" ] && fail "GoogleTest could not be hidden"
expect_equal "the demo workflow's exit status" 0 "$(cat "$WORK/status" 2>/dev/null)"
screen="$WORK/src/build/demo/demo-board/AGES.BBS"
[ -s "$screen" ] && head -c 4 "$screen" | grep -q '@X0F' || fail "no display screen: $(tail -5 "$WORK/demo.log")"
grep -q "Display screen written to" "$WORK/demo.log" || fail "the demo did not say where its screen is"
finish
