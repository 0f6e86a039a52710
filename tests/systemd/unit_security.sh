# The packaged service, as an instance for /srv/board, has an exposure of
# 2.0 or less in systemd-analyze security (looked at offline: no booted
# systemd needed), and a start timeout.
#   unit_security.sh SERVICE_FILE (the configured kestrl@.service)
UNIT=$(realpath "$1")
source "$(dirname "$0")/../e2e/common.sh"
needs_tools systemd-analyze
instance="$WORK/kestrl@srv-board.service"
cp "$UNIT" "$instance"
systemd-analyze security --offline=yes "$instance" > "$WORK/security" 2>&1 ||
  skip "systemd-analyze cannot look at a unit offline here: $(tail -1 "$WORK/security")"
exposure=$(sed -n 's/.*Overall exposure level for kestrl@srv-board.service: \([0-9.]*\).*/\1/p' \
             "$WORK/security")
[ -n "$exposure" ] || fail "no exposure level in: $(tail -3 "$WORK/security")"
if [ -n "$exposure" ]; then
  awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
    fail "exposure $exposure, more than 2.0: $(grep '✗' "$WORK/security")"
fi
grep -q '^TimeoutStartSec=[1-9]' "$UNIT" || fail "no start timeout"
# The switch to the board's owner and the replace need these; a filter
# that kills the run on a call it does not allow would end it silently.
for capability in CAP_SETUID CAP_SETGID CAP_CHOWN CAP_FOWNER CAP_DAC_OVERRIDE; do
  grep -q "^CapabilityBoundingSet=.*$capability" "$UNIT" || fail "no $capability"
done
grep -q '^SystemCallErrorNumber=' "$UNIT" || fail "the system-call filter kills the run"
finish
