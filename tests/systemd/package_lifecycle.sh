# The package's maintainer scripts in a booted systemd (by hand, not in CI;
# as root, with debootstrap and systemd-nspawn):
#   package_lifecycle.sh ROOT DEB MAKE_USERS [NEW_DEB]
# ROOT is a Debian root made for it and changed by it (Debian 11 or 12),
#   debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus bullseye ROOT
# NEW_DEB is the package upgraded to; without it, DEB repacked as the next
# version (VERSION+1, the same files). In the booted container a unit of
# this script's installs DEB, sets up two boards, /srv/board (the demo's
# users) and /srv/broken (no KESTRL.CFG), enables both timers with --now and
# runs both services once (the broken one fails), upgrades to NEW_DEB,
# purges the package with apt-get, and writes what systemd says after each
# step to ROOT/root/report, then powers off. The report is checked: after
# the upgrade both timers still enabled and active, with nothing left to
# reload; after the purge no kestrl unit listed (no timer, no failed
# service), no link to one under /etc/systemd, no timer's time stamp, and
# nothing from dpkg or apt that warns; the service may not call SysV IPC or
# message queues, and systemd has nothing to say of any line of the units
# (Debian 11's systemd knows fewer keys and calls than Debian 12's).
ROOT=$(realpath "$1")
DEB=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
NEW_DEB=${4:+$(realpath "$4")}
source "$(dirname "$0")/../e2e/common.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root"
command -v systemd-nspawn >/dev/null || skip "no systemd-nspawn"
[ -x "$ROOT/lib/systemd/systemd" ] || skip "no systemd in $ROOT"

if [ -z "$NEW_DEB" ]; then
  # The same files as the next version: an upgrade, not a reinstallation.
  dpkg-deb -R "$DEB" "$WORK/repacked"
  sed -i 's/^Version: \(.*\)$/Version: \1+1/' "$WORK/repacked/DEBIAN/control"
  NEW_DEB="$WORK/kestrl-next.deb"
  dpkg-deb -b "$WORK/repacked" "$NEW_DEB" > /dev/null || { fail "cannot repack $DEB"; finish; }
fi
chroot "$ROOT" dpkg -s kestrl > /dev/null 2>&1 && chroot "$ROOT" dpkg --purge kestrl > /dev/null
cp "$DEB" "$ROOT/root/kestrl.deb"
cp "$NEW_DEB" "$ROOT/root/kestrl-next.deb"
rm -rf "$ROOT/srv/board" "$ROOT/srv/broken" "$ROOT/root/report"
mkdir -p "$ROOT/srv/board" "$ROOT/srv/broken"
"$MAKE_USERS" "$ROOT/srv/board/USERS.DAT"

cat > "$ROOT/usr/local/sbin/kestrl-lifecycle" <<'SCRIPT'
#!/bin/sh
# Installs, upgrades and purges kestrl, saying after each step what
# systemd and the file system show of the boards' units.
timers="kestrl@srv-board.timer kestrl@srv-broken.timer"
state() {
  echo "== $1"
  for unit in $timers; do
    echo "enabled $unit $(systemctl is-enabled "$unit" 2>&1)"
    echo "active $unit $(systemctl is-active "$unit" 2>&1)"
    echo "reload $unit $(systemctl show -p NeedDaemonReload --value "$unit" 2>&1)"
  done
  echo "-- units"; systemctl list-units --all --plain --no-legend 'kestrl@*'
  echo "-- failed"; systemctl list-units --failed --plain --no-legend
  echo "-- timers"; systemctl list-timers --all --plain --no-legend 'kestrl@*'
  echo "-- links"; find /etc/systemd -name 'kestrl@*'
  echo "-- stamps"; ls /var/lib/systemd/timers | grep kestrl
  echo "-- end"
}
{
  echo "== install"; dpkg -i /root/kestrl.deb 2>&1
  cp /usr/share/doc/kestrl/examples/KESTRL.CFG /srv/board/
  systemctl enable --now $timers 2>&1
  systemctl start kestrl@srv-board.service 2>&1
  systemctl start kestrl@srv-broken.service 2>&1
  echo "== runs $(systemctl show -p Result --value kestrl@srv-board.service) $(systemctl show -p Result --value kestrl@srv-broken.service)"
  # The calls the service may make: no SysV IPC, no message queue.
  filter=$(systemctl show -p SystemCallFilter --value kestrl@srv-board.service | tr ' ' '\n')
  echo "== filter $(echo "$filter" | grep -c "^setresuid$") $(echo "$filter" | grep "^ipc$\|^shm\|^sem\|^msg\|^mq_" | tr "\n" " ")"
  state installed
  echo "== upgrade"; dpkg -i /root/kestrl-next.deb 2>&1
  echo "== version $(dpkg-query -W -f '${Version}' kestrl)"
  state upgraded
  echo "== purge"; apt-get purge -y kestrl 2>&1
  state purged
  echo "== journal"; journalctl -b --no-pager -o cat
} > /root/report 2>&1
systemctl poweroff
SCRIPT
chmod +x "$ROOT/usr/local/sbin/kestrl-lifecycle"
cat > "$ROOT/etc/systemd/system/kestrl-lifecycle.service" <<'UNIT'
[Unit]
Description=Install, upgrade and purge kestrl
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/usr/local/sbin/kestrl-lifecycle
[Install]
WantedBy=multi-user.target
UNIT
chroot "$ROOT" systemctl enable kestrl-lifecycle.service > /dev/null 2>&1

timeout 300 systemd-nspawn -q -b -D "$ROOT" --register=no --keep-unit --console=pipe > "$WORK/boot.log" 2>&1 < /dev/null
chroot "$ROOT" systemctl disable kestrl-lifecycle.service > /dev/null 2>&1
[ -s "$ROOT/root/report" ] || { fail "no report: $(tail -20 "$WORK/boot.log")"; finish; }
report="$WORK/report"
cp "$ROOT/root/report" "$report"
[ -n "${KESTRL_REPORT:-}" ] && cp "$report" "$KESTRL_REPORT"
# section NAME: the lines of the report's section "== NAME".
section() { sed -n "/^== $1\$/,/^-- end\$/p" "$report"; }

grep -qx '== runs success exit-code' "$report" || fail "the boards' runs: $(grep '^== runs' "$report")"
for step in installed upgraded; do
  for timer in kestrl@srv-board.timer kestrl@srv-broken.timer; do
    section "$step" | grep -qx "enabled $timer enabled" || fail "$step: $timer not enabled"
    section "$step" | grep -qx "active $timer active" || fail "$step: $timer not active"
    section "$step" | grep -qx "reload $timer no" || fail "$step: $timer needs a reload"
  done
done
grep -qx '== filter 1 *' "$report" || fail "the service's system calls: $(grep '^== filter' "$report")"
section installed | sed -n '/^-- failed$/,/^-- /p' | grep -q 'kestrl@srv-broken.service' ||
  fail "the broken board's run did not fail: the purge's check of failed units sees nothing"
expect_equal "the version after the upgrade" "== version $(dpkg-deb --field "$NEW_DEB" Version)" \
  "$(grep '^== version ' "$report")"
for list in units failed timers links stamps; do
  left=$(section purged | sed -n "/^-- $list\$/,/^-- /p" | sed '1d;$d' | grep -v '^0 timers listed')
  [ -z "$left" ] || fail "after the purge, $list: $left"
done
sed -n '/^== install$/,/^== journal$/p' "$report" | grep -E '^(dpkg|apt-get|W|E): |warning:' &&
  fail "dpkg or apt warns"
grep -E "kestrl@\.(service|timer):[0-9]+: " "$report" &&
  fail "systemd has something to say of a line of the units"
finish
