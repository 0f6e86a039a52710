# Checks a Debian package of kestrl: its control fields (architecture, no
# dependency), its files, a stripped static binary, lintian without errors,
# and its binary, unpacked with dpkg -x into a scratch directory, run on the
# demo board (under qemu-user for another architecture) writing the screen
# that this machine's build writes.
#   check_package.sh DEB ARCHITECTURE REFERENCE_KESTRL MAKE_DEMO_USERS
# With KESTRL_PACKAGE_INSTALL=1 (in CI, as root) a package of this machine's
# architecture is also installed with dpkg -i, run, and removed.
DEB=$(realpath "$1")
ARCH=$2
REFERENCE=$(realpath "$3")
MAKE_USERS=$(realpath "$4")
source "$(dirname "$0")/../e2e/common.sh"

field() { dpkg-deb --field "$DEB" "$1"; }
expect_equal "package" kestrl "$(field Package)"
expect_equal "version" 1.0 "$(field Version)"
expect_equal "architecture" "$ARCH" "$(field Architecture)"
for relation in Depends Pre-Depends Recommends; do
  expect_equal "$relation" "" "$(field "$relation")"
done
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "no long description"

cat > "$WORK/files.expected" <<'FILES'
./usr/bin/kestrl
./usr/share/doc/kestrl/README.md
./usr/share/doc/kestrl/changelog.gz
./usr/share/doc/kestrl/copyright
./usr/share/doc/kestrl/examples/KESTRL.CFG
./usr/share/lintian/overrides/kestrl
./usr/share/man/man1/kestrl.1.gz
FILES
dpkg-deb --contents "$DEB" | awk '$1 !~ /^d/ { print $6 }' | sort > "$WORK/files"
expect_bytes "the files of the package" "$WORK/files.expected" "$WORK/files"
dpkg-deb --contents "$DEB" | awk '$2 != "root/root" { bad++ } END { exit bad > 0 }' ||
  fail "files not owned by root"

unpacked="$WORK/unpacked"
dpkg-deb -x "$DEB" "$unpacked"
binary="$unpacked/usr/bin/kestrl"
readelf -S "$binary" | grep -qE '\.debug_|\.symtab' && fail "the binary holds debug information or symbols"
readelf -l "$binary" | grep -q INTERP && fail "the binary is not static"
readelf -d "$binary" 2>/dev/null | grep -q NEEDED && fail "the binary needs shared libraries"
gzip -t "$unpacked/usr/share/man/man1/kestrl.1.gz" || fail "the manual page is not compressed"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$unpacked/usr/share/man/man1/kestrl.1.gz" 2>&1 | grep -q "kestrl - count" ||
    fail "the manual page does not read"
fi

if command -v lintian >/dev/null; then
  lintian --fail-on error "$DEB" > "$WORK/lintian" 2>&1 || fail "lintian: $(cat "$WORK/lintian")"
else
  echo "lintian is not installed: not run"
fi

# The unpacked binary on the demo board, against this machine's build.
run=("$binary")
case "$ARCH" in
  arm64) run=(qemu-aarch64 "$binary") ;;
  armhf) run=(qemu-arm "$binary") ;;
esac
export TZ=UTC
for side in package reference; do
  mkdir -p "$WORK/$side"
  cp "$unpacked/usr/share/doc/kestrl/examples/KESTRL.CFG" "$WORK/$side/"
  "$MAKE_USERS" "$WORK/$side/USERS.DAT"
done
(cd "$WORK/package" && "${run[@]}" > "$WORK/package.out" < /dev/null)
expect_equal "the packaged binary's exit status" 0 "$?"
(cd "$WORK/reference" && "$REFERENCE" > "$WORK/reference.out" < /dev/null)
expect_bytes "the packaged binary's console bytes" "$WORK/reference.out" "$WORK/package.out"
expect_bytes "the packaged binary's display screen" "$WORK/reference/AGES.BBS" "$WORK/package/AGES.BBS"

if [ "${KESTRL_PACKAGE_INSTALL:-}" = 1 ] && [ "$ARCH" = "$(dpkg --print-architecture)" ] &&
   [ "$(id -u)" -eq 0 ]; then
  if dpkg -s kestrl >/dev/null 2>&1; then
    echo "kestrl is installed already: not installed again"
  else
    dpkg -i "$DEB" > "$WORK/dpkg.out" 2>&1 || fail "dpkg -i: $(cat "$WORK/dpkg.out")"
    (cd "$WORK/package" && /usr/bin/kestrl > /dev/null < /dev/null) || fail "the installed kestrl failed"
    dpkg -r kestrl > "$WORK/dpkg.out" 2>&1 || fail "dpkg -r: $(cat "$WORK/dpkg.out")"
    [ -e /usr/bin/kestrl ] && fail "dpkg -r left /usr/bin/kestrl"
  fi
fi
finish
