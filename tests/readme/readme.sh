# README stays a short start: at most 250 lines, its own-board section within
# the first 80, no sentence of it also in the manual, at most one apt-get
# command a block, and its test command installing the very list that
# .ci/run reads (the packages README installs on the way among them); and
# its own board, made as it says, passes its --check with no warning.
#   readme.sh SOURCE_DIR KESTRL MAKE_USERS
SOURCE=$(realpath "$1")
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
source "$(dirname "$0")/../e2e/common.sh"
README="$SOURCE/README.md"
needs_tools python3 mandoc

lines=$(wc -l < "$README")
[ "$lines" -le 250 ] || fail "README has $lines lines"
own=$(grep -n '^## Your own board$' "$README" | cut -d: -f1)
[ -n "$own" ] && [ "$own" -le 80 ] || fail "README's own-board section begins at line '${own:-none}'"

mandoc -T ascii "$SOURCE/doc/kestrl.1" | col -bx > "$WORK/manual"
python3 - "$README" "$WORK/manual" > "$WORK/shared" <<'PYTHON'
import re, sys
readme = open(sys.argv[1], encoding="utf-8").read().split("\n")
words = lambda text: " ".join(re.findall(r"[a-z0-9]+", text.lower()))
manual = " " + words(open(sys.argv[2], encoding="utf-8").read()) + " "
# The prose: no code block, heading, picture or table.
prose = " ".join(line for line in readme
                 if not line.startswith(("    ", "#", "!", "|")))
for sentence in re.split(r"(?<=[.!?])\s+", prose):
    said = words(sentence)
    if len(said.split()) >= 6 and " " + said + " " in manual:
        print(sentence)
PYTHON
[ -s "$WORK/shared" ] && fail "README sentences also in the manual: $(cat "$WORK/shared")"

# The code blocks: one apt-get command each, and the packages they install.
blocks=$(awk '/^    / { n += /apt-get/ ? gsub(/apt-get/, "&") : 0; next }
              { if (n > 1) print "a block with " n " apt-get commands"; n = 0 }' "$README")
[ -z "$blocks" ] || fail "README: $blocks"
grep -E '^    apt-get install' "$README" | sed -E 's/^    apt-get install( -[^ ]+)*//' | tr ' ' '\n' |
  grep . | sort -u > "$WORK/readme.packages"

# The test command and the list it names.
section=$(sed -n '/^## Run the tests$/,/^## /p' "$README")
command=$(grep -m1 '^    ' <<< "$section" | sed 's/^    //')
expect_equal "README's test command" "bash .ci/run" "$command"
list=$(grep -oE '`[^`]*packages[^`]*`' <<< "$section" | tr -d '`' | head -1)
[ -f "$SOURCE/$list" ] || fail "README's test section names no list of packages ('$list')"
if [ -f "$SOURCE/$list" ]; then
  sed 's/#.*//' "$SOURCE/$list" | awk 'NF { print $1 }' > "$WORK/list"
  bash "$SOURCE/.ci/run" --packages > "$WORK/ci.packages"
  expect_bytes "the packages .ci/run sees to are README's list ($list)" "$WORK/list" "$WORK/ci.packages"
  sort -u "$WORK/list" > "$WORK/list.sorted"
  comm -23 "$WORK/readme.packages" "$WORK/list.sorted" > "$WORK/outside"
  [ -s "$WORK/outside" ] && fail "README installs packages not in $list: $(cat "$WORK/outside")"
fi

# README's own board: the example copied where its cp line says (the
# package installs examples/board/KESTRL.CFG there), its lines as README
# leaves them, with the board's user file beside it; then its --check, run
# in the board as README runs it.
own=$(sed -n '/^## Your own board$/,/^## /p' "$README")
read -r cp example target <<< "$(grep -m1 '^    cp .*KESTRL\.CFG' <<< "$own")"
expect_equal "README's own board: its copy" "cp /usr/share/doc/kestrl/examples/KESTRL.CFG" \
  "$cp $example"
board="$WORK/${target%/}"
mkdir -p "$board"
cp "$SOURCE/examples/board/KESTRL.CFG" "$board/"
"$MAKE_USERS" "$board/USERS.DAT" 40 7
grep -qx "    cd ${target%/}" <<< "$own" || fail "README's own board: no cd into ${target%/}"
grep -qx '    kestrl --check' <<< "$own" || fail "README's own board: no kestrl --check"
(cd "$board" && setsid -w "$KESTRL" --check > "$WORK/check" 2>&1 < /dev/null)
expect_equal "README's own board: the status of its --check" 0 "$?"
grep -qx 'No warnings.' "$WORK/check" || fail "README's own board: $(sed -n '/^Warnings/,$p' "$WORK/check")"
finish
