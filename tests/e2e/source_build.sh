# A build from source as a distribution or a user makes it: CXXFLAGS and
# LDFLAGS from the environment reach every compile and link of kestrl (a
# configuration alone, in a scratch directory), and cmake --install honours
# DESTDIR (this build installed under a scratch root, its prefix below it;
# the systemd service names kestrl at the prefix, the bash completion is
# there, and no lintian override).
#   source_build.sh SOURCE_DIR BINARY_DIR
SOURCE=$(realpath "$1")
BINARY=$(realpath "$2")
source "$(dirname "$0")/common.sh"
command -v ninja >/dev/null || skip "ninja is not installed"

CXXFLAGS="-DKESTRL_FROM_CXXFLAGS" LDFLAGS="-Wl,--defsym=kestrl_from_ldflags=0" \
  cmake -S "$SOURCE" -B "$WORK/configured" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRL_TESTS=OFF \
  > "$WORK/configure.log" 2>&1 || { fail "configuring: $(tail -5 "$WORK/configure.log")"; finish; }
ninja -C "$WORK/configured" -t commands kestrl > "$WORK/commands"
compiles=$(grep -c ' -c ' "$WORK/commands")
[ "$compiles" -gt 10 ] || fail "only $compiles compiles"
expect_equal "compiles with CXXFLAGS" "$compiles" "$(grep ' -c ' "$WORK/commands" | grep -c -- -DKESTRL_FROM_CXXFLAGS)"
tail -1 "$WORK/commands" | grep -q -- '-Wl,--defsym=kestrl_from_ldflags=0' || fail "the link has no LDFLAGS"
# The release build is hardened, after the flags given.
grep ' -c ' "$WORK/commands" | grep -v -- -fstack-protector-strong | grep -q . &&
  fail "a compile without the stack protector"
tail -1 "$WORK/commands" | grep -q -- '-z,now' || fail "the link has no BIND_NOW"

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BINARY/CMakeCache.txt")
DESTDIR="$WORK/root" cmake --install "$BINARY" > "$WORK/install.log" 2>&1 ||
  fail "installing: $(tail -5 "$WORK/install.log")"
for file in bin/kestrl share/man/man1/kestrl.1.gz share/doc/kestrl/copyright \
            lib/systemd/system/kestrl@.service lib/systemd/system/kestrl@.timer \
            share/bash-completion/completions/kestrl; do
  [ -e "$WORK/root$prefix/$file" ] || fail "DESTDIR: no $prefix/$file"
done
# lintian's override is the package's alone.
[ -e "$WORK/root$prefix/share/lintian" ] && fail "a source install put $prefix/share/lintian"
grep -qx "ExecStart=$prefix/bin/kestrl" "$WORK/root$prefix/lib/systemd/system/kestrl@.service" ||
  fail "the service does not name $prefix/bin/kestrl"
finish
