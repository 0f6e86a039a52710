# A build for another machine (run here under its emulator) writes, on the
# same boards and dates, byte for byte the display screens and console bytes
# that this machine's build writes; its demo generator writes the same
# user files.
#   same_screens.sh KESTRL MAKE_USERS REFERENCE_KESTRL REFERENCE_MAKE_USERS
KESTRL=$(realpath "$1")
MAKE_USERS=$(realpath "$2")
REFERENCE=$(realpath "$3")
REFERENCE_USERS=$(realpath "$4")
source "$(dirname "$0")/common.sh"
needs_tools faketime
[ -x "$REFERENCE" ] || skip "no reference build at $REFERENCE"
export TZ=UTC

# Three dates; where faketime cannot reach the build under test
# (KESTRL_FAKED_DATES=0: wine), both run on today's.
days="1993-08-20 2026-12-23 2041-03-01"
[ "${KESTRL_FAKED_DATES:-1}" = 0 ] && days=today

# compare LABEL DIR: runs both builds in DIR (each on a copy) on each date.
compare() {
  local label=$1 dir=$2
  for day in $days; do
    for side in this reference; do
      rm -rf "$WORK/$side" && cp -r "$dir" "$WORK/$side"
      program=$KESTRL
      [ "$side" = reference ] && program=$REFERENCE
      fake=(faketime "$day 12:00:00")
      [ "$day" = today ] && fake=()
      (cd "$WORK/$side" && "${fake[@]}" "$program" > "$WORK/$side.out" 2>&1 < /dev/null)
      echo $? > "$WORK/$side.status"
    done
    expect_bytes "$label, $day: exit status" "$WORK/reference.status" "$WORK/this.status"
    expect_bytes "$label, $day: console bytes" "$WORK/reference.out" "$WORK/this.out"
    expect_bytes "$label, $day: display screen" "$WORK/reference/AGES.BBS" "$WORK/this/AGES.BBS"
  done
}

config() {
  printf 'Kestrel Nest\r\nSysop\r\n\r\nAGES\r\n%s\r\nCounted every night\r\n%s\r\n' "$1" "$2"
}

# The demo board, from each build's own generator.
mkdir -p "$WORK/demo"
cp "$HERE/../../examples/board/KESTRL.CFG" "$WORK/demo/"
"$MAKE_USERS" "$WORK/demo/USERS.DAT" 3000
"$REFERENCE_USERS" "$WORK/reference.DAT" 3000
expect_bytes "the demo generator's user file" "$WORK/reference.DAT" "$WORK/demo/USERS.DAT"
compare "demo board" "$WORK/demo"

# Every kind of birth date: odd separators, blanks, zero bytes, signs,
# points, exponents, radix forms, rejected pieces, and a part record.
mkdir -p "$WORK/odd"
config "Heading \xb3\xc4" "Title of the board" > "$WORK/odd/KESTRL.CFG"
for date in '03-15-61 ' '08-20-43 ' '12-24-26 ' '         ' '\0\0\0\0\0\0\0\0\0' '07/04/85 ' \
            ' 1- 2- 3 ' '+1--1-.5 ' '1E-2D-9% ' '&H-&O-&7 ' '%5-5%-5& ' '9.-.9-1e ' '\xff\xfe-\x80-\t5'; do
  record "$date"
done > "$WORK/odd/USERS.DAT"
printf '%100s' partial >> "$WORK/odd/USERS.DAT"
compare "odd birth dates" "$WORK/odd"

# Random user files, and counts of five digits and more.
for seed in 1 2 3; do
  mkdir -p "$WORK/random$seed"
  config "Random $seed" "Seed $seed" > "$WORK/random$seed/KESTRL.CFG"
  perl -e "srand($seed); print map { chr(int(rand(256))) } 1 .. 256 * 200" > "$WORK/random$seed/USERS.DAT"
  compare "random user file $seed" "$WORK/random$seed"
done
mkdir -p "$WORK/large"
config "Large" "Many users" > "$WORK/large/KESTRL.CFG"
"$REFERENCE_USERS" "$WORK/large/USERS.DAT" 150000 5
compare "150 000 users" "$WORK/large"
finish
