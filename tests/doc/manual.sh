# The manual page: the options of its OPTIONS section are those --help
# lists, its BUGS section's address the one --help gives, its title names
# this version, its NAME line says BBS (for apropos),
# and mandoc's lint finds nothing to say, not even of style.
#   manual.sh MANUAL KESTRL
MANUAL=$(realpath "$1")
KESTRL=$2
source "$(dirname "$0")/../e2e/common.sh"
needs_tools python3

# --help: the first column of its option lines ("  -h, --help  ..."), and
# "/?" where it says "(also /?)".
"$KESTRL" --help > "$WORK/help"
sed -nE 's/^  (-[^ ]+(, -[^ ]+)*)(  .*)?$/\1/p' "$WORK/help" | sed 's/, /\n/g' > "$WORK/help.options"
grep -qF '(also /?)' "$WORK/help" && echo '/?' >> "$WORK/help.options"
LC_ALL=C sort -o "$WORK/help.options" "$WORK/help.options"

# The manual: the tag of each .TP of OPTIONS, its font macros joined as roff
# joins them (".BR \-h ", " \-\-help" is "-h, --help").
python3 - "$MANUAL" > "$WORK/manual.options" <<'PYTHON'
import re, shlex, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
start = lines.index(".SH OPTIONS")
end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
tags = []
for i in range(start, end):
    if lines[i] != ".TP":
        continue
    macro, _, rest = lines[i + 1].partition(" ")
    words = shlex.split(rest.replace("\\", "\\\\"))
    tag = ("" if macro in (".BR", ".BI", ".IR", ".RB", ".RI", ".IB") else " ").join(words)
    tag = re.sub(r"\\f[BIRP]", "", tag).replace("\\-", "-")
    tags += tag.split(", ")
print("\n".join(sorted(tags)))
PYTHON
expect_bytes "the manual's options are those of --help" "$WORK/help.options" "$WORK/manual.options"
[ "$failures" -eq 0 ] || diff "$WORK/help.options" "$WORK/manual.options"

# --help says where bugs go: to the address of the manual's BUGS section.
address=$(sed -n '/^\.SH BUGS$/,/^\.SH /s/^\.MT //p' "$MANUAL")
[ -n "$address" ] || fail "no address in the manual's BUGS section"
grep -q "^Report bugs to $address " "$WORK/help" ||
  fail "--help does not send bugs to $address: $(grep -i 'bug' "$WORK/help")"

version=${KESTRL_VERSION:-$(sed -n '1s/^kestrl (\([^)]*\)).*/\1/p' "$(dirname "$0")/../../packaging/changelog")}
grep -qE "^\.TH KESTRL 1 (\"[^\"]*\"|[^ ]+) \"kestrl $version\"" "$MANUAL" ||
  fail "the manual's title does not name kestrl $version: $(grep '^\.TH' "$MANUAL")"
sed -n '/^\.SH NAME$/,/^\.SH /p' "$MANUAL" | grep -qw BBS || fail "the NAME line does not say BBS"
if command -v mandoc >/dev/null; then
  mandoc -T lint "$MANUAL" > "$WORK/lint" 2>&1 || fail "mandoc -T lint: $(cat "$WORK/lint")"
fi
finish
