# Checks a Debian package of kestrl: its control fields (architecture, no
# dependency, a description a search for BBS finds), its files, a stripped
# static binary built hardened (hardening-check), its systemd units
# (systemd-analyze verify), lintian without errors or warnings, and its
# binary, unpacked with dpkg -x into a scratch directory, run on the demo
# board (under qemu-user for another architecture) writing the screen that
# this machine's build writes.
#   check_package.sh DEB ARCHITECTURE REFERENCE_KESTRL MAKE_DEMO_USERS
# Its maintainer scripts are there and parse. With KESTRL_PACKAGE_INSTALL=1
# (in CI, as root) a package of this machine's architecture is also
# installed with dpkg -i, run, found by apropos, a board's timer enabled,
# and purged, dpkg warning of nothing and the timer's link gone with it.
DEB=$(realpath "$1")
ARCH=$2
REFERENCE=$(realpath "$3")
MAKE_USERS=$(realpath "$4")
source "$(dirname "$0")/../e2e/common.sh"

field() { dpkg-deb --field "$DEB" "$1"; }
expect_equal "package" kestrl "$(field Package)"
version=$(sed -n '1s/^kestrl (\([^)]*\)).*/\1/p' "$(dirname "$0")/../../packaging/changelog")
expect_equal "version (the changelog's)" "$version" "$(field Version)"
expect_equal "architecture" "$ARCH" "$(field Architecture)"
for relation in Depends Pre-Depends Recommends; do
  expect_equal "$relation" "" "$(field "$relation")"
done
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "no long description"
field Description | grep -qw BBS || fail "the description does not say BBS"

cat > "$WORK/files.expected" <<'FILES'
./lib/systemd/system/kestrl@.service
./lib/systemd/system/kestrl@.timer
./usr/bin/kestrl
./usr/share/bash-completion/completions/kestrl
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

# The maintainer scripts: executable, shell that parses.
dpkg-deb --ctrl-tarfile "$DEB" | tar -tvf - | awk '$1 ~ /^-rwx/ { print $6 }' | sort > "$WORK/scripts"
printf './postinst\n./postrm\n./prerm\n' > "$WORK/scripts.expected"
expect_bytes "the maintainer scripts" "$WORK/scripts.expected" "$WORK/scripts"
dpkg-deb -e "$DEB" "$WORK/control"
for script in postinst postrm prerm; do
  sh -n "$WORK/control/$script" || fail "$script does not parse"
done

unpacked="$WORK/unpacked"
dpkg-deb -x "$DEB" "$unpacked"
binary="$unpacked/usr/bin/kestrl"
readelf -S "$binary" | grep -qE '\.debug_|\.symtab' && fail "the binary holds debug information or symbols"
readelf -l "$binary" | grep -q INTERP && fail "the binary is not static"
readelf -d "$binary" 2>/dev/null | grep -q NEEDED && fail "the binary needs shared libraries"
grep -q '^License: Expat$' "$unpacked/usr/share/doc/kestrl/copyright" || fail "the copyright file has no licence"

# Hardened as Debian hardens: position-independent where the C library
# allows a static binary to be (not Debian's armhf), RELRO, BIND_NOW. In a
# static binary hardening-check cannot see the stack protector (it counts
# calls to the C library, and there are none to count), and bookworm's
# toolchain has no control-flow protection: those two tests are not asked for.
# On armhf, a static binary that is not position-independent has no dynamic
# section: nothing to bind at start, and no PIE.
if [ "$ARCH" != armhf ]; then
  readelf -d "$binary" | grep -q 'Flags: .*PIE' || fail "the binary is not position-independent"
fi
if command -v hardening-check >/dev/null; then
  skips=(--nostackprotector --nocfprotection)
  [ "$ARCH" = armhf ] && skips+=(--nopie --nobindnow)
  hardening-check "${skips[@]}" "$binary" > "$WORK/hardening" 2>&1 ||
    fail "hardening-check: $(cat "$WORK/hardening")"
else
  echo "hardening-check (devscripts) is not installed: not run"
fi

# The systemd units as systemd reads them, for a board in /srv/board,
# beside this machine's own units (which they are ordered after).
if command -v systemd-analyze >/dev/null && [ -d /lib/systemd/system ]; then
  root="$WORK/root"
  mkdir -p "$root/lib/systemd/system" "$root/srv/board"
  cp -a /lib/systemd/system/. "$root/lib/systemd/system/"
  cp -a "$unpacked/usr" "$unpacked/lib" "$root/"
  for unit in service timer; do
    ln -s "kestrl@.$unit" "$root/lib/systemd/system/kestrl@srv-board.$unit"
  done
  systemd-analyze verify --man=no --root="$root" kestrl@srv-board.service kestrl@srv-board.timer \
    > "$WORK/verify" 2>&1 || fail "systemd-analyze verify: $(cat "$WORK/verify")"
  [ -s "$WORK/verify" ] && fail "systemd-analyze verify has something to say: $(cat "$WORK/verify")"
  grep -qx 'WorkingDirectory=%f' "$root/lib/systemd/system/kestrl@.service" ||
    fail "the service does not run in the board's directory"
else
  echo "systemd-analyze is not installed: the units not verified"
fi

gzip -t "$unpacked/usr/share/man/man1/kestrl.1.gz" || fail "the manual page is not compressed"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$unpacked/usr/share/man/man1/kestrl.1.gz" 2>&1 | grep -q "kestrl - count" ||
    fail "the manual page does not read"
fi

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$DEB" > "$WORK/lintian" 2>&1 || fail "lintian: $(cat "$WORK/lintian")"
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
    grep -i warning "$WORK/dpkg.out" && fail "dpkg -i warns"
    (cd "$WORK/package" && /usr/bin/kestrl > /dev/null < /dev/null) || fail "the installed kestrl failed"
    # The manual's NAME line says BBS: a search finds kestrl.
    if command -v apropos >/dev/null; then
      apropos bbs 2>/dev/null | grep -q '^kestrl ' || fail "apropos bbs does not find kestrl"
    fi
    # A board's timer, enabled as the sysop enables it, goes with the package.
    timer='kestrl@srv-package\x2dcheck.timer'
    wanted="/etc/systemd/system/timers.target.wants/$timer"
    if ! systemctl enable "$timer" > /dev/null 2>&1; then
      mkdir -p "${wanted%/*}" && ln -s /lib/systemd/system/kestrl@.timer "$wanted"
    fi
    [ -L "$wanted" ] || fail "the board's timer was not enabled"
    dpkg --purge kestrl > "$WORK/dpkg.out" 2>&1 || fail "dpkg --purge: $(cat "$WORK/dpkg.out")"
    grep -i warning "$WORK/dpkg.out" && fail "dpkg --purge warns"
    [ -e /usr/bin/kestrl ] && fail "dpkg --purge left /usr/bin/kestrl"
    [ -L "$wanted" ] && { fail "dpkg --purge left the board's timer enabled"; rm -f "$wanted"; }
  fi
fi
finish
