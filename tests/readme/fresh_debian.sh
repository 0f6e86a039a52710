# README's commands as written, as root in a fresh Debian 12 root (by hand,
# not in CI: it needs root, debootstrap, systemd-nspawn and the package
# archive, and takes minutes):
#   fresh_debian.sh SOURCE_DIR [ROOT]
# Without ROOT a minimal Debian 12 is made with debootstrap in a scratch
# directory (skipped when debootstrap or the archive is not there). The
# committed sources are cloned from SOURCE_DIR, and each command below must
# stand in README.md as it is run (REPOSITORY is the clone's address). The
# ARM packages' commands are not run (they need the cross compilers), nor
# the whole test suite unless KESTRL_README_SUITE=1 (it takes as long as CI).
SOURCE=$(realpath "$1")
ROOT=${2:-}
source "$(dirname "$0")/../e2e/common.sh"
README="$SOURCE/README.md"
[ "$(id -u)" -eq 0 ] || skip "needs root"
command -v systemd-nspawn >/dev/null || skip "no systemd-nspawn"
mirror=${KESTRL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [ -z "$ROOT" ]; then
  command -v debootstrap >/dev/null || skip "no debootstrap"
  ROOT="$WORK/root"
  debootstrap --variant=minbase bookworm "$ROOT" "$mirror" > "$WORK/debootstrap.log" 2>&1 ||
    skip "debootstrap failed (no archive?): $(tail -3 "$WORK/debootstrap.log")"
fi
ROOT=$(realpath "$ROOT")
git clone -q --no-hardlinks "$SOURCE" "$ROOT/srv/kestrl.git" || { fail "cannot clone $SOURCE"; finish; }

commands=(
  'apt-get install -y git'
  'git clone REPOSITORY kestrl'
  'cd kestrl'
  'apt-get install -y cmake ninja-build g++'
  'cmake --workflow --preset demo'
  'cmake --install build/demo --prefix /usr/local'
  'cmake --workflow --preset package        # build/package/packages/kestrl_1.0_amd64.deb'
  'dpkg -i build/package/packages/kestrl_1.0_amd64.deb'
  'apt-get install -y ansilove'
  'ansilove -q -t pcb -b 9 -o build/demo/AGES.png build/demo/demo-board/AGES.BBS'
)
# The test dependencies' command, its lines joined.
deps=$(awk '/^    DEBIAN_FRONTEND=noninteractive apt-get install/ { on = 1 }
            on { line = line $0; if ($0 !~ /\\$/) { print line; exit } }' "$README" |
       sed 's/\\    */ /g; s/^    //')
[ -n "$deps" ] || fail "README has no test-dependency command with DEBIAN_FRONTEND=noninteractive"
commands+=("$deps" 'apt-get install -y --no-install-recommends devscripts     # hardening-check')
[ "${KESTRL_README_SUITE:-}" = 1 ] && commands+=('bash tests/run_all.sh')

{
  echo 'set -ex'
  for command in "${commands[@]}"; do
    case "$command" in
      "$deps") ;;
      *) grep -qxF "    $command" "$README" || { echo "README no longer says: $command" >&2; exit 99; } ;;
    esac
    echo "${command//REPOSITORY//srv/kestrl.git}"
  done
  echo 'test -s build/demo/demo-board/AGES.BBS'
  echo 'test -s build/demo/AGES.png'
  echo 'test -x /usr/local/bin/kestrl && test -x /usr/bin/kestrl'
  echo 'test -z "$(git status --porcelain)"'
  echo 'command -v sudo && exit 98 || true'
} > "$WORK/commands.sh" 2> "$WORK/readme.err" || { fail "$(cat "$WORK/readme.err")"; finish; }
cp "$WORK/commands.sh" "$ROOT/root/readme-commands.sh"
systemd-nspawn -q -D "$ROOT" --register=no --keep-unit --chdir=/root bash /root/readme-commands.sh \
  > "${KESTRL_README_LOG:-$WORK/run.log}" 2>&1 < /dev/null
status=$?
expect_equal "the README's commands (log: ${KESTRL_README_LOG:-in the scratch directory})" 0 "$status"
[ "$status" -eq 0 ] || tail -30 "${KESTRL_README_LOG:-$WORK/run.log}"
finish
