# The system calls of one run of kestrl on a board of one user, redirected
# as a nightly run is, counted by `strace -c`: a first run writes the screen
# anew, so the run counted is the second, which replaces it.
#
#   count_system_calls.sh KESTRL MAKE_DEMO_USERS
set -euo pipefail
KESTRL=$(realpath "$1") MAKE_USERS=$(realpath "$2")
command -v strace > /dev/null || { echo "strace is not installed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'bench\r\nbench\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' > "$work/KESTRL.CFG"
"$MAKE_USERS" "$work/USERS.DAT" 1
cd "$work"
"$KESTRL" > /dev/null < /dev/null
strace -c -o "$work/counts" "$KESTRL" > /dev/null < /dev/null
cat "$work/counts"
