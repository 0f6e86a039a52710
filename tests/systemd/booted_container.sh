# The package's systemd units in a booted systemd (by hand, not in CI; as
# root, with debootstrap and systemd-nspawn):
#   booted_container.sh ROOT DEB MAKE_USERS
# ROOT is a Debian root made for it and changed by it, for example
#   debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus bookworm ROOT
# The package is installed there and three boards are set up: /srv/board,
# /srv/owned (a board of the user bbs's, which the run writes as bbs); the
# screens of both are there already, with an owner, group, permissions, an
# access list and an attribute that the new ones keep,
# /srv/dos (a DOS board whose C: drive is /srv/dos/c, set in
# /etc/kestrl/srv-dos-c-BOARD.conf; its user file in lower case, which the
# check warns of), /srv/broken (no KESTRL.CFG), /srv/planted (a board of
# nobody's whose screen is nobody's link to /etc/profile.d/zz-kestrl.sh)
# and /srv/fifo (KESTRL.CFG a pipe no one writes to; its timer fires
# again five seconds after each run, as the next night's would). Their
# timers are enabled, with stamps of a run three days ago, so that at boot each fires
# at once (Persistent=true: the missed nights). In the booted container a
# unit of this script's waits for the three runs, then writes what systemd
# says of them to ROOT/root/report and powers off. The report is checked:
# the three screens written, the owned board's by bbs, whom its check
# names, the broken board's service failed with its error
# number, its line on standard error in the journal at warning priority;
# the DOS board's check warned, and its run went on; the planted board's
# run failed with 70, as its check foresaw, and made nothing in /etc; the
# pipe's ended at once with 75, and its timer fired again.
# With EXCHANGE_LOOP (tests/e2e/exchange_loop.cpp, built):
#   booted_container.sh ROOT DEB MAKE_USERS EXCHANGE_LOOP
# /srv/swap, a directory of nobody's, holds too a root board and nobody's
# decoy, whose configuration sends the screen to /root: while nobody swaps
# the two in a loop, the root board's service is started
# KESTRL_SWAP_STARTS times (200), and /root/PWNED.BBS never appears.
ROOT=$(realpath "$1")
DEB=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
EXCHANGE_LOOP=${4:+$(realpath "$4")}
STARTS=${KESTRL_SWAP_STARTS:-200}
source "$(dirname "$0")/../e2e/common.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root"
command -v systemd-nspawn >/dev/null || skip "no systemd-nspawn"
[ -x "$ROOT/lib/systemd/systemd" ] || skip "no systemd in $ROOT"

cp "$DEB" "$ROOT/tmp/kestrl.deb"
chroot "$ROOT" dpkg -i /tmp/kestrl.deb > "$WORK/dpkg.log" 2>&1 || { fail "dpkg -i: $(cat "$WORK/dpkg.log")"; finish; }

boards="srv-board srv-owned srv-dos-c-BOARD srv-broken srv-planted srv-fifo"
rm -rf "$ROOT/srv/board" "$ROOT/srv/owned" "$ROOT/srv/dos" "$ROOT/srv/broken" "$ROOT/srv/planted" "$ROOT/srv/fifo" \
  "$ROOT/root/report" "$ROOT/etc/profile.d/zz-kestrl.sh"
mkdir -p "$ROOT/srv/board" "$ROOT/srv/owned" "$ROOT/srv/dos/c/BOARD" "$ROOT/srv/broken" "$ROOT/srv/planted" \
  "$ROOT/srv/fifo" "$ROOT/etc/kestrl"
cp "$ROOT/usr/share/doc/kestrl/examples/KESTRL.CFG" "$ROOT/srv/board/"
"$MAKE_USERS" "$ROOT/srv/board/USERS.DAT"
chroot "$ROOT" id bbs > /dev/null 2>&1 || chroot "$ROOT" useradd -r -d /srv/owned -s /usr/sbin/nologin bbs
cp "$ROOT/usr/share/doc/kestrl/examples/KESTRL.CFG" "$ROOT/srv/owned/"
"$MAKE_USERS" "$ROOT/srv/owned/USERS.DAT"
chmod 0755 "$ROOT/srv/owned"
chroot "$ROOT" chown -R bbs: /srv/owned
# The old screens, whose owner, group, permissions, access list and
# attribute the new ones take over: what the sandbox must let through.
for screen in "$ROOT/srv/board/AGES.BBS:bbs:nogroup" "$ROOT/srv/owned/AGES.BBS:bbs:bbs"; do
  owner=${screen#*:} screen=${screen%%:*}
  printf 'old\r\n' > "$screen"
  chroot "$ROOT" chown "$owner" "${screen#"$ROOT"}"
  chmod 0640 "$screen"
  setfacl -m u:nobody:r "$screen" && setfattr -n user.kestrl -v kept "$screen" || fail "no access list here"
  stat -c %i "$screen" > "$WORK/${screen//\//_}.inode"
done
write_config "$ROOT/srv/dos/c/BOARD/KESTRL.CFG" 'C:\BOARD\' 'C:\BOARD\AGES'
# In lower case: the check warns (found only regardless of case, status 1),
# and the run goes on.
{ record '03-15-61 '; record '08-20-43 '; } > "$ROOT/srv/dos/c/BOARD/users.dat"
echo "KESTRL_DRIVE_C=/srv/dos/c" > "$ROOT/etc/kestrl/srv-dos-c-BOARD.conf"
write_config "$ROOT/srv/planted/KESTRL.CFG" "" AGES 'touch /var/tmp/owned #'
ln -s /etc/profile.d/zz-kestrl.sh "$ROOT/srv/planted/AGES.BBS"
chroot "$ROOT" chown -hR nobody: /srv/planted
mkfifo "$ROOT/srv/fifo/KESTRL.CFG"
mkdir -p "$ROOT/etc/systemd/system/kestrl@srv-fifo.timer.d"
printf '[Timer]\nOnUnitInactiveSec=5s\n' > "$ROOT/etc/systemd/system/kestrl@srv-fifo.timer.d/again.conf"

rm -rf "$ROOT/srv/swap" "$ROOT/root/PWNED.BBS" "$ROOT/root/swaps" "$ROOT/root/swap-statuses" "$ROOT/root/pwned"
if [ -n "$EXCHANGE_LOOP" ]; then
  cp "$EXCHANGE_LOOP" "$ROOT/usr/local/bin/exchange_loop"
  mkdir -p "$ROOT/srv/swap/board" "$ROOT/srv/swap/decoy"
  write_config "$ROOT/srv/swap/board/KESTRL.CFG" "" AGES "The board's own"
  "$MAKE_USERS" "$ROOT/srv/swap/board/USERS.DAT" 20 3
  write_config "$ROOT/srv/swap/decoy/KESTRL.CFG" "" 'C:\ROOT\PWNED' "The decoy"
  "$MAKE_USERS" "$ROOT/srv/swap/decoy/USERS.DAT" 20 3
  chroot "$ROOT" chown -R nobody: /srv/swap/decoy
  chroot "$ROOT" chown nobody: /srv/swap
fi

mkdir -p "$ROOT/var/lib/systemd/timers"
for board in $boards; do
  chroot "$ROOT" systemctl enable "kestrl@$board.timer" > /dev/null 2>&1 || fail "enable $board"
  touch -d '3 days ago' "$ROOT/var/lib/systemd/timers/stamp-kestrl@$board.timer"
done

cat > "$ROOT/usr/local/sbin/kestrl-report" <<SCRIPT
#!/bin/sh
boards="$boards"
SCRIPT
echo "starts=$STARTS" >> "$ROOT/usr/local/sbin/kestrl-report"
cat >> "$ROOT/usr/local/sbin/kestrl-report" <<'SCRIPT'
# Waits for the boards' runs, then says what systemd saw.
for _ in $(seq 120); do
  done=0
  for board in $boards; do
    result=$(systemctl show -p ActiveState --value "kestrl@$board.service")
    [ "$result" = inactive ] || [ "$result" = failed ] && [ -n "$(systemctl show -p ExecMainExitTimestampMonotonic --value "kestrl@$board.service" | grep -v '^0$')" ] && done=$((done + 1))
  done
  [ "$done" -eq "$(echo $boards | wc -w)" ] && break
  sleep 1
done
# The pipe's board once more, from its timer: nothing of the first run
# holds it.
for _ in $(seq 60); do
  [ "$(journalctl -b --no-pager -o cat -u kestrl@srv-fifo.service | grep -c '^Starting ')" -ge 2 ] &&
    [ "$(systemctl show -p ActiveState --value kestrl@srv-fifo.service)" != activating ] && break
  sleep 1
done
# The swapped board's starts, while nobody swaps it for the decoy.
if [ -x /usr/local/bin/exchange_loop ]; then
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    /usr/local/bin/exchange_loop /srv/swap/board /srv/swap/decoy > /root/swaps 2>&1 &
  swapper=$!
  pwned=0
  for _ in $(seq "$starts"); do
    systemctl start kestrl@srv-swap-board.service
    echo "$(systemctl show -p ExecMainStatus --value kestrl@srv-swap-board.service)" >> /root/swap-statuses
    if [ -e /root/PWNED.BBS ]; then pwned=$((pwned + 1)); rm -f /root/PWNED.BBS; fi
  done
  kill -TERM "$swapper"
  wait "$swapper"
  echo "$pwned" > /root/pwned
fi
{
  if [ -e /root/pwned ]; then
    echo "== swap starts $starts swaps $(cat /root/swaps) pwned $(cat /root/pwned)" \
      "statuses $(sort /root/swap-statuses | uniq -c | paste -sd' ')"
  fi
  echo "== list-timers"; systemctl list-timers --all --no-pager 'kestrl@*'
  for board in $boards; do
    echo "== status $board"; systemctl status --no-pager -n 0 "kestrl@$board.service"
    echo "== result $board $(systemctl show -p Result --value "kestrl@$board.service") $(systemctl show -p ExecMainStatus --value "kestrl@$board.service")"
    began=$(systemctl show -p InactiveExitTimestampMonotonic --value "kestrl@$board.service")
    ended=$(systemctl show -p InactiveEnterTimestampMonotonic --value "kestrl@$board.service")
    echo "== seconds $board $(( (ended - began) / 1000000 ))"
  done
  echo "== starts srv-fifo $(journalctl -b --no-pager -o cat -u kestrl@srv-fifo.service | grep -c '^Starting ')"
  echo "== owner srv-owned $(stat -c %U /srv/owned/AGES.BBS 2>&1)"
  echo "== journal warning"; journalctl -b --no-pager -o short-monotonic -p warning -u 'kestrl@*'
  echo "== journal all"; journalctl -b --no-pager -o short-monotonic -u 'kestrl@*'
} > /root/report 2>&1
systemctl poweroff
SCRIPT
chmod +x "$ROOT/usr/local/sbin/kestrl-report"
cat > "$ROOT/etc/systemd/system/kestrl-report.service" <<'UNIT'
[Unit]
Description=Report the kestrl runs of this boot
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/usr/local/sbin/kestrl-report
[Install]
WantedBy=multi-user.target
UNIT
chroot "$ROOT" systemctl enable kestrl-report.service > /dev/null 2>&1

timeout 300 systemd-nspawn -q -b -D "$ROOT" --register=no --keep-unit --console=pipe > "$WORK/boot.log" 2>&1 < /dev/null
[ -s "$ROOT/root/report" ] || { fail "no report: $(tail -20 "$WORK/boot.log")"; finish; }
cp "$ROOT/root/report" "${KESTRL_REPORT:-$WORK/report}"
report="$ROOT/root/report"

for screen in "$ROOT/srv/board/AGES.BBS:bbs nogroup" "$ROOT/srv/owned/AGES.BBS:bbs bbs"; do
  owner=${screen#*:} screen=${screen%%:*}
  [ "$(head -c 5 "$screen")" = $'old\r\n' ] && fail "$screen not written"
  [ "$(stat -c %i "$screen")" = "$(cat "$WORK/${screen//\//_}.inode")" ] && fail "$screen written in place, not replaced"
  [ "$(chroot "$ROOT" stat -c '%U %G %a' "${screen#"$ROOT"}")" = "$owner 640" ] ||
    fail "$screen's owner or permissions lost: $(chroot "$ROOT" stat -c '%U %G %a' "${screen#"$ROOT"}")"
  getfacl -n "$screen" 2>/dev/null | grep -q '^user:65534:r--$' || fail "$screen's access list lost"
  [ "$(getfattr --only-values -n user.kestrl "$screen" 2>/dev/null)" = kept ] || fail "$screen's attribute lost"
done
grep -q '@X05 *2 ' "$ROOT/srv/dos/c/BOARD/AGES.BBS" 2>/dev/null || fail "no screen for the DOS board"
grep -q '^== result srv-board success 0$' "$report" || fail "the board's run did not succeed"
grep -q '^== result srv-owned success 0$' "$report" || fail "the owned board's run did not succeed"
grep -q '^== owner srv-owned bbs$' "$report" || fail "the owned board's screen is not bbs's"
grep -q 'kestrl\[[0-9]*\]:   runs as bbs (owner of /srv/owned)$' "$report" ||
  fail "the owned board's check does not say that it runs as bbs"
sed -n '/^== journal all/,$p' "$report" | grep 'kestrl\[[0-9]*\]:   runs as ' |
  grep -qv '(owner of /srv/owned)$\|(owner of /srv/planted)$\|(owner of /srv/swap/' &&
  fail "a check of root's board runs as another"
grep -q '^== result srv-dos-c-BOARD success 0$' "$report" || fail "the DOS board's run did not succeed"
sed -n '/^== status srv-dos-c-BOARD/,/^== result/p' "$report" | grep -q 'ExecStartPre=.*status=1/FAILURE' ||
  fail "the DOS board's check gave no warning"
grep -q '^== result srv-broken exit-code 53$' "$report" || fail "the broken board's run did not fail with 53"
sed -n '/^== status srv-broken/,/^== result/p' "$report" | grep -q 'status=53' ||
  fail "systemctl status does not show the error"
sed -n '/^== journal warning/,/^== journal all/p' "$report" |
  grep -q 'kestrl: /srv/broken/KESTRL.CFG: No such file or directory (error 53)' ||
  fail "the failure is not in the journal at warning priority"
sed -n '/^== journal warning/,/^== journal all/p' "$report" | grep -q 'Creating Display Screen' &&
  fail "the run's own lines are at warning priority too"
grep -q '^== result srv-planted exit-code 70$' "$report" || fail "the planted board's run did not fail with 70"
sed -n '/^== status srv-planted/,/^== result/p' "$report" | grep -q 'ExecStartPre=.*status=70' ||
  fail "the planted board's check did not foresee 70"
[ -e "$ROOT/etc/profile.d/zz-kestrl.sh" ] && fail "the planted link made a file in /etc"
[ -L "$ROOT/srv/planted/AGES.BBS" ] || fail "the planted link was replaced"
grep -q '^== result srv-fifo exit-code 75$' "$report" || fail "the pipe's run did not fail with 75"
seconds=$(sed -n 's/^== seconds srv-fifo //p' "$report")
[ -n "$seconds" ] && [ "$seconds" -lt 60 ] || fail "the pipe's run took ${seconds:-?} seconds"
starts=$(sed -n 's/^== starts srv-fifo //p' "$report")
[ "${starts:-0}" -ge 2 ] || fail "the pipe's timer did not fire again (${starts:-0} starts)"
if [ -n "$EXCHANGE_LOOP" ]; then
  swap=$(grep '^== swap ' "$report")
  echo "${swap#== }"
  [ -n "$swap" ] || fail "the swapped board was not started"
  [[ "$swap" == *" pwned 0 "* ]] || fail "the decoy's screen was written as root: $swap"
  [ "$(stat -c %U "$ROOT/srv/swap/board/AGES.BBS" 2> /dev/null)" = root ] ||
    fail "the swapped board has no screen of root's"
fi
finish
