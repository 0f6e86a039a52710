# README's commands as written, as root in a fresh Debian 12 root (by hand,
# not in CI: it needs root, debootstrap, systemd-nspawn and the package
# archive, and the whole suite takes an hour or more):
#   fresh_debian.sh SOURCE_DIR [ROOT]
# Without ROOT a minimal Debian 12 is made with debootstrap in a scratch
# directory (skipped when debootstrap or the archive is not there). The
# committed sources are cloned from SOURCE_DIR (REPOSITORY in README), and
# each command below must stand in README.md as it is run: from nothing to
# the sources, the package, a board of one's own made from the example, its
# timer and crontab line, the demo, the Linux build's own tests and the whole
# suite (its test command). Every other command of README must be one
# of those known not to run here. KESTRL_README_SUITE=0 leaves the suite out;
# KESTRL_README_LOG names the log.
SOURCE=$(realpath "$1")
ROOT=${2:-}
source "$(dirname "$0")/../e2e/common.sh"
README="$SOURCE/README.md"
[ "$(id -u)" -eq 0 ] || skip "needs root"
command -v systemd-nspawn >/dev/null || skip "no systemd-nspawn"
version=$(sed -n '1s/^kestrl (\([^)]*\)).*/\1/p' "$SOURCE/packaging/changelog")
mirror=${KESTRL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [ -z "$ROOT" ]; then
  command -v debootstrap >/dev/null || skip "no debootstrap"
  ROOT="$WORK/root"
  debootstrap --variant=minbase bookworm "$ROOT" "$mirror" > "$WORK/debootstrap.log" 2>&1 ||
    skip "debootstrap failed (no archive?): $(tail -3 "$WORK/debootstrap.log")"
fi
ROOT=$(realpath "$ROOT")
rm -rf "$ROOT/srv/kestrl.git" "$ROOT/root/kestrl"
git clone -q --no-hardlinks "$SOURCE" "$ROOT/srv/kestrl.git" || { fail "cannot clone $SOURCE"; finish; }

# "= TEXT" is README's command TEXT, run as it stands ("REPOSITORY" the
# clone); "~ TEXT" stands in README and is run as the next line says;
# anything else is the newcomer's own doing (an editor, a board of their own).
steps=(
  # A Debian machine has systemd and cron; a minimal root has not.
  'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq systemd cron < /dev/null'
  '= apt-get update'
  '= apt-get install -y git cmake ninja-build g++ libsqlite3-dev'
  '= git clone REPOSITORY kestrl'
  '= cd kestrl'
  '= cmake --workflow --preset package'
  "= dpkg -i build/package/packages/kestrl_${version}_amd64.deb"
  'test -x /usr/bin/kestrl && test -s /usr/share/man/man1/kestrl.1.gz'
  # The sysop's board, with a user file of its own: three callers.
  'mkdir -p /srv/board'
  "for born in 03-15-61 08-20-93 12-01-04; do printf '%-91s%-9s%156s' USER \"\$born\" ''; done > /srv/board/USERS.DAT"
  '= cp /usr/share/doc/kestrl/examples/KESTRL.CFG /srv/board/'
  # Lines 3 and 4 edited, their CR LF kept: the user file in the board's
  # directory, the screen NIGHTLY.BBS.
  "sed -i '3s/.*/\\r/; 4s/.*/NIGHTLY\\r/' /srv/board/KESTRL.CFG"
  '= cd /srv/board'
  '= kestrl --check'
  '= kestrl'
  'test -s /srv/board/NIGHTLY.BBS'
  # No systemd runs in this root: the timer is enabled, not started.
  '~ systemctl enable --now kestrl@$(systemd-escape --path /srv/board).timer'
  'systemctl enable kestrl@$(systemd-escape --path /srv/board).timer'
  'test -L /etc/systemd/system/timers.target.wants/kestrl@srv-board.timer'
  "= crontab -l 2>/dev/null | { cat; echo '30 4 * * * cd /srv/board && kestrl > /dev/null'; } | crontab -"
  "crontab -l | grep -qxF '30 4 * * * cd /srv/board && kestrl > /dev/null'"
  'cd /root/kestrl'
  '= cmake --workflow --preset demo'
  'test -s build/demo/demo-board/AGES.BBS'
  'test -z "$(git status --porcelain)"'
  'command -v sudo && exit 98 || true'
  # The Linux build's own tests, then the whole suite.
  '= apt-get install -y libgtest-dev faketime tmux strace python3'
  '= cmake --workflow --preset ci'
)
[ "${KESTRL_README_SUITE:-1}" = 1 ] && steps+=('= bash .ci/run')
# README's commands that are not run here: the alternative to the package.
not_run=(
  'cmake --install build/demo --prefix /usr/local'
)
[ "${KESTRL_README_SUITE:-1}" = 1 ] || not_run+=('bash .ci/run')

{
  echo 'set -ex'
  for step in "${steps[@]}"; do
    case "$step" in
      '= '* | '~ '*)
        command=${step:2}
        grep -qxF "    $command" "$README" || { echo "README no longer says: $command" >&2; exit 99; }
        [ "${step:0:1}" = = ] && echo "${command//REPOSITORY//srv/kestrl.git}"
        ;;
      *) echo "$step" ;;
    esac
  done
} > "$WORK/commands.sh" 2> "$WORK/readme.err" || { fail "$(cat "$WORK/readme.err")"; finish; }
# Every command README gives is run here, or known not to be.
grep -E '^    [^ ]' "$README" | sed 's/^    //' | while read -r line; do
  printf '%s\n' "${steps[@]}" "${not_run[@]/#/= }" | grep -qxF -- "= $line" ||
    printf '%s\n' "${steps[@]}" | grep -qxF -- "~ $line" || echo "$line"
done > "$WORK/unknown"
[ -s "$WORK/unknown" ] && fail "README commands this test does not know: $(cat "$WORK/unknown")"

cp "$WORK/commands.sh" "$ROOT/root/readme-commands.sh"
# /tmp on the disk, as a Debian machine has it (systemd-nspawn's own is a
# small tmpfs, too small for the Windows tests' wine prefixes).
mkdir -p "$ROOT/var/tmp/readme-tmp" && chmod 1777 "$ROOT/var/tmp/readme-tmp"
systemd-nspawn -q -D "$ROOT" --register=no --keep-unit --chdir=/root \
  --bind="$ROOT/var/tmp/readme-tmp:/tmp" bash /root/readme-commands.sh \
  > "${KESTRL_README_LOG:-$WORK/run.log}" 2>&1 < /dev/null
status=$?
expect_equal "the README's commands (log: ${KESTRL_README_LOG:-in the scratch directory})" 0 "$status"
[ "$status" -eq 0 ] || tail -30 "${KESTRL_README_LOG:-$WORK/run.log}"
finish
