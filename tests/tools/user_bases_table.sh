# The same people in every user base layout give the same twelve counts:
# make_user_bases writes them, kestrl reads each file under faketime (two
# dates) and its JSON summary's counts must be those of the default layout.
# Prints the table. A build for another machine runs under its emulator
# (KESTRL_EMULATOR), through which faketime works.
#   user_bases_table.sh KESTRL MAKE_USER_BASES
set -euo pipefail
kestrl=$(realpath "$1") make=$(realpath "$2")
emulator=${KESTRL_EMULATOR:-}
command -v faketime > /dev/null || { echo "skipped: faketime is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# shellcheck disable=SC2086 # the emulator's words
$emulator "$make" "$work" 2000 7 > files.txt
printf 'a\r\nb\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n' > KESTRL.CFG
status=0
for day in 2026-12-23 2027-07-01; do
  echo "== $day"
  reference=
  while read -r kind file; do
    option=--users=$kind:$work/$file
    [ "$kind" = default ] && option=
    # shellcheck disable=SC2086 # no option for the default layout, the emulator's words
    TZ=UTC faketime "$day 12:00:00" $emulator "$kestrl" $option --json=counts.json \
      < /dev/null > /dev/null
    counts=$(python3 -c 'import json,sys; d=json.load(open("counts.json")); print(" ".join(str(g["count"]) for g in d["groups"]), "| deleted", d.get("deleted", "-"), "unreadable", d["unreadableBirthDates"])' )
    printf '%-26s %s\n' "$kind" "$counts"
    groups=${counts%% |*}
    [ -n "$reference" ] || reference=$groups
    if [ "$groups" != "$reference" ]; then
      echo "FAILED: $kind counts $groups, the default layout $reference"
      status=1
    fi
  done < files.txt
done
exit $status
