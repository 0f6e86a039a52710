# The README's crontab command adds its line to root's crontab, and the line
# under a real cron daemon mails a failure (by hand, not in CI; as root): in
# a Debian root with cron, a local mail transport (exim4-daemon-light: local
# delivery) and faketime,
#   debootstrap --variant=minbase --include=cron,exim4-daemon-light,bsd-mailx,faketime bookworm ROOT
#   cron_mail.sh ROOT DEB
# the package is installed, /srv/board has no KESTRL.CFG (a failing board),
# root's crontab (MAILTO=root) gets README's line from README's command
# (no editor), and cron runs in the root (chroot) under faketime from
# 04:29:50; after its 04:30 job the mail to root is
# checked: it holds the line kestrl wrote on standard error, and nothing of
# the report on standard output (which the line sends to /dev/null).
ROOT=$(realpath "$1")
DEB=$(realpath "$2")
source "$(dirname "$0")/../e2e/common.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root"
for tool in cron faketime sendmail; do
  chroot "$ROOT" sh -c "command -v $tool || [ -x /usr/sbin/$tool ]" > /dev/null || skip "no $tool in $ROOT"
done
command=$(sed -n 's/^    \(crontab -l .* | crontab -\)$/\1/p' "$HERE/../../README.md" | head -1)
line=$(sed -n "s/.*echo '\(30 4 [^']*\)'.*/\1/p" <<< "$command")
[ -n "$line" ] || { fail "no crontab command in README.md"; finish; }
echo "the README's command: $command"

cp "$DEB" "$ROOT/tmp/kestrl.deb"
chroot "$ROOT" dpkg -i /tmp/kestrl.deb > "$WORK/dpkg.log" 2>&1 || { fail "dpkg -i: $(cat "$WORK/dpkg.log")"; finish; }
rm -rf "$ROOT/srv/board" && mkdir -p "$ROOT/srv/board"
# Root's mail: Debian's exim delivers it to /var/mail/mail unless aliased.
mkdir -p "$ROOT/var/mail"
rm -f "$ROOT/var/mail/root" "$ROOT/var/mail/mail"
# Root's crontab has a line already; README's command adds its own.
echo 'MAILTO=root' | chroot "$ROOT" crontab -
chroot "$ROOT" sh -c "$command" || fail "README's crontab command failed"
printf 'MAILTO=root\n%s\n' "$line" > "$WORK/crontab.expected"
chroot "$ROOT" crontab -l > "$WORK/crontab" 2>&1
expect_bytes "root's crontab after README's command" "$WORK/crontab.expected" "$WORK/crontab"

# cron in the root, its clock from ten seconds before 04:30 (libfaketime,
# which the mail transport inherits); chroot and env become cron, so the
# pid is cron's, and it is ended by it.
preload=$(cd "$ROOT" && ls usr/lib/*/faketime/libfaketime.so.1 | head -1)
chroot "$ROOT" env LD_PRELOAD="/$preload" FAKETIME='@2026-12-24 04:29:50' /usr/sbin/cron -f \
  > "$WORK/cron.log" 2>&1 &
cron=$!
mailbox="$ROOT/var/mail/mail"
for _ in $(seq 90); do
  [ -s "$ROOT/var/mail/root" ] && mailbox="$ROOT/var/mail/root"
  grep -q 'kestrl' "$mailbox" 2>/dev/null && break
  sleep 1
done
kill "$cron" 2>/dev/null
wait "$cron" 2>/dev/null
[ -s "$mailbox" ] || { fail "no mail: $(cat "$WORK/cron.log")"; finish; }
cp "$mailbox" "${KESTRL_MAIL:-$WORK/mail}"
grep -q '^kestrl: /srv/board/KESTRL.CFG: No such file or directory (error 53)$' "$mailbox" ||
  fail "no mail with the failure: $(tail -20 "$mailbox")"
grep -q 'in module KESTRL' "$mailbox" && fail "the report on standard output was mailed too"
finish
