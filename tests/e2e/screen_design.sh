# How the display screen is drawn, on the real binary, each case its own test:
#   screen_design.sh CASE KESTRL MAKE_USERS
# default_template: the shipped DEFAULT.BBS given with --template writes the
#   bytes of a bare run in every form, on the demo board and on boards of
#   long texts, colour codes and bright backgrounds.
# template_cells: ansilove draws a filled .BBS template and a filled .ANS
#   template as it draws them unfilled, cell for cell, outside the fields;
#   the .BBS made from the .ANS looks as the .ANS does.
# labels: German and Finnish in 437, Portuguese refused in 437 (status 2,
#   the character and the line named, nothing written) and written in 850 and
#   860, Polish in 852 and in 437 with --transliterate, Russian in 866: each
#   display file differs from the English one only in its labels' fields,
#   the labels' bytes are iconv's, and ansilove -S (the SAUCE font) draws the
#   .ANS as with that code page's font; every shipped labels file in each
#   code page it names.
# groups: a table of edge lists (the default, four groups, one group,
#   unsorted, duplicates, 0, 120) against the demo population counted here
#   from its birth dates: the counts of the display file, the .ASC, the
#   JSON, the web page's table and --check, and a box of one row a group.
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
source "$(dirname "$0")/common.sh"

PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || skip "no /usr/bin/python3"
needs_tools faketime
SHARE=$(realpath "$HERE/../../share")

# run_on_day DIR ARGUMENTS...: kestrl with ARGUMENTS in DIR on 2026-12-23.
run_on_day() {
  local dir=$1
  shift
  (cd "$dir" && TZ=UTC faketime '2026-12-23 12:00:00' "$KESTRL" "$@" > "$WORK/out" 2> "$WORK/err" \
     < /dev/null)
  status=$?
}

# demo_board DIR: the demo board's configuration and users.
demo_board() {
  mkdir -p "$1"
  cp "$HERE/../../examples/board/KESTRL.CFG" "$1/"
  "$MAKE_USERS" "$1/USERS.DAT"
}

# board DIR HEADING FOOTER TITLE: the demo board's users under other texts.
board() {
  mkdir -p "$1"
  printf 'Kestrel Nest\r\nSysop\r\n\r\nAGES\r\n%s\r\n%s\r\n%s\r\n' "$2" "$3" "$4" > "$1/KESTRL.CFG"
  "$MAKE_USERS" "$1/USERS.DAT"
}

# cells_of PNG: ansilove's picture as a PPM's raw bytes in a file beside it.
ppm_of() { pngtopnm "$1" > "${1%.png}.ppm"; }

case "$CASE" in
  default_template)
    demo_board "$WORK/demo"
    board "$WORK/codes" "@X1EThe @X4FKestrel@X0E Nest \x82t\xE9" "@X8FCounted@X07 nightly" \
      "@XA0Our callers by age"
    board "$WORK/long" "$(printf 'H%.0s' $(seq 1 90))" "" "$(printf 'T%.0s' $(seq 1 75))"
    for name in demo codes long; do
      dir=$WORK/$name
      cp -r "$dir" "$dir-template"
      run_on_day "$dir" --ans --asc --html --json --hide-below=100
      expect_equal "$name: bare run" 0 "$status"
      run_on_day "$dir-template" --template="$SHARE/templates/DEFAULT.BBS" --ans --asc --html \
        --json --hide-below=100
      expect_equal "$name: with the default template" 0 "$status"
      for form in BBS ANS ASC HTML JSON; do
        expect_bytes "$name: the .$form" "$dir/AGES.$form" "$dir-template/AGES.$form"
      done
    done
    ;;
  template_cells)
    needs_tools ansilove pngtopnm
    dir="$WORK/board"
    board "$dir" "Kestrel Nest" "Counted every night" "Our callers"
    # A .BBS template: colours, box bytes and blocks beside its fields; each
    # value fits its field (the demo's counts are below 1000).
    "$PYTHON" - "$WORK/T.BBS" <<'PY'
import sys
lines = [b'@X1F{title:C                           }@X07',
         b'@X09\xc9' + b'\xcd' * 38 + b'\xbb',
         b'\xba@X3F{label1     }@X09\xb3@X0E{#1  }@X09\xb3@X0A{bar1              }@X09\xba',
         b'\xba@X3F{label2:R   }@X09\xb3@X4E{#2:C}@X09\xb3@X0C{bar2:R            }@X09\xba',
         b'\xba@X70{label12:C  }@X09\xb3@X0E{#12 }@X09\xb3@X0D{bar12             }@X09\xba',
         b'@X09\xc8' + b'\xcd' * 38 + b'\xbc',
         b'@X07{total} users, {unreadable} unreadable, counted {date:R    }']
open(sys.argv[1], 'wb').write(b''.join(line + b'\r\n' for line in lines))
PY
    # An .ANS template of the same, in escape sequences, with a SAUCE record.
    "$PYTHON" - "$WORK/T.BBS" "$WORK/T.ANS" <<'PY'
import re, sys
art = open(sys.argv[1], 'rb').read()
order = [0, 4, 2, 6, 1, 5, 3, 7]
def sgr(m):
    back, fore = int(m.group(1), 16), int(m.group(2), 16)
    codes = ['0'] + (['1'] if fore >= 8 else []) + (['5'] if back >= 8 else [])
    codes += [str(30 + order[fore & 7]), str(40 + order[back & 7])]
    return b'\x1b[' + ';'.join(codes).encode() + b'm'
body = re.sub(rb'@X([0-9A-F])([0-9A-F])', sgr, art)
sauce = b'SAUCE00' + b'Template'.ljust(35) + b' ' * 40 + b'20261223' + len(body).to_bytes(4, 'little')
sauce += bytes([1, 1]) + (80).to_bytes(2, 'little') + (8).to_bytes(2, 'little') + bytes(4)
sauce += bytes([0, 2]) + b'IBM VGA'.ljust(22, b'\0')
open(sys.argv[2], 'wb').write(body + b'\x1a' + sauce)
PY
    for kind in BBS ANS; do
      mkdir -p "$WORK/$kind"
      cp "$dir/KESTRL.CFG" "$dir/USERS.DAT" "$WORK/$kind/"
      run_on_day "$WORK/$kind" --template="$WORK/T.$kind" --ans
      expect_equal "$kind template: exit status" 0 "$status"
      type=pcb
      [ "$kind" = ANS ] && type=ans
      ansilove -q -t $type -o "$WORK/$kind/unfilled.png" "$WORK/T.$kind" > /dev/null
      if [ "$kind" = BBS ]; then
        ansilove -q -t pcb -o "$WORK/$kind/filled.png" "$WORK/$kind/AGES.BBS" > /dev/null
      else
        ansilove -q -t ans -o "$WORK/$kind/filled.png" "$WORK/$kind/AGES.ANS" > /dev/null
        # The .BBS made from the filled .ANS looks as the .ANS does.
        ansilove -q -t pcb -o "$WORK/$kind/display.png" "$WORK/$kind/AGES.BBS" > /dev/null
        ppm_of "$WORK/$kind/display.png"
      fi
      ppm_of "$WORK/$kind/unfilled.png"
      ppm_of "$WORK/$kind/filled.png"
      "$PYTHON" - "$WORK/T.$kind" "$WORK/$kind/unfilled.ppm" "$WORK/$kind/filled.ppm" \
        > "$WORK/compared" <<'PY' || fail "$kind template: $(head -5 "$WORK/compared")"
import re, sys
art = open(sys.argv[1], 'rb').read().split(b'\x1a')[0]
# The cells the codes take, by row and column: the art read as the board
# reads it (colour codes and escapes take no cell).
fields, row, column, i = set(), 0, 0, 0
code = re.compile(rb'\{[a-z#][a-z0-9#]*(:[LRC])?\s*\}')
while i < len(art):
    m = re.match(rb'@X[0-9A-F]{2}|\x1b\[[0-9;]*[A-Za-z]', art[i:])
    if m:
        i += len(m.group(0)); continue
    m = code.match(art[i:])
    if m:
        for k in range(len(m.group(0))): fields.add((row, column + k))
        column += len(m.group(0)); i += len(m.group(0)); continue
    c = art[i]; i += 1
    if c == 13: continue
    if c == 10: row += 1; column = 0; continue
    column += 1
def load(path):
    data = open(path, 'rb').read().split(maxsplit=4)
    return int(data[1]), int(data[2]), data[4]
w, h, unfilled = load(sys.argv[2])
w2, h2, filled = load(sys.argv[3])
problems = []
if (w, h) != (w2, h2): problems.append('the pictures are %dx%d and %dx%d' % (w, h, w2, h2))
cell_w = w // 80
for r in range(min(h, h2) // 16):
    for c in range(80):
        if (r, c) in fields: continue
        for y in range(r * 16, r * 16 + 16):
            a = (y * w + c * cell_w) * 3
            if unfilled[a:a + cell_w * 3] != filled[a:a + cell_w * 3]:
                problems.append('row %d column %d differs outside the fields' % (r + 1, c + 1))
                break
# And the fields were filled: some field cell changed.
changed = any(unfilled[((r * 16 + 8) * w + c * cell_w) * 3:((r * 16 + 8) * w + c * cell_w + cell_w) * 3] !=
              filled[((r * 16 + 8) * w + c * cell_w) * 3:((r * 16 + 8) * w + c * cell_w + cell_w) * 3]
              for r, c in fields)
if not changed: problems.append('no field changed')
print('\n'.join(problems[:10]) or 'cells outside the fields all alike (%d field cells)' % len(fields))
sys.exit(1 if problems else 0)
PY
      tail -1 "$WORK/compared"
    done
    cmp -s "$WORK/ANS/filled.ppm" "$WORK/ANS/display.ppm" ||
      fail "the .BBS made from the .ANS template is drawn unlike the .ANS"
    # The two templates fill to the same look.
    cmp -s "$WORK/BBS/filled.ppm" "$WORK/ANS/filled.ppm" ||
      fail "the .BBS and .ANS templates fill to different pictures"
    ;;
  labels)
    needs_tools ansilove pngtopnm iconv
    demo_board "$WORK/english"
    run_on_day "$WORK/english" --ans
    expect_equal "English: exit status" 0 "$status"
    # Portuguese with a letter code page 437 lacks.
    sed 's/^over=.*/over={low}+ anos (anciãos)/' "$SHARE/labels/pt.txt" > "$WORK/pt.txt"
    # language labels code-page [options]
    while read -r language labels page options; do
      name="$language-$page"
      dir="$WORK/$name"
      demo_board "$dir"
      run_on_day "$dir" --labels="$labels" --codepage="$page" $options --ans
      expect_equal "$name: exit status" 0 "$status"
      # The screen is the English one but for the bytes of its labels'
      # fields (between "@X03" and "@X09" of each row).
      "$PYTHON" - "$WORK/english/AGES.BBS" "$dir/AGES.BBS" "$labels" "$page" "${options:-none}" \
        > "$WORK/compared" <<'PY' || fail "$name: $(head -5 "$WORK/compared")"
import re, subprocess, sys
english, other = (open(p, 'rb').read() for p in sys.argv[1:3])
field = re.compile(rb'(\xb3       @X03)(.{18})(@X09\xb3)', re.S)
problems = []
if field.sub(rb'\1\3', english) != field.sub(rb'\1\3', other):
    problems.append('the screens differ outside the labels')
got = [m.group(2).rstrip(b' ') for m in field.finditer(other)]
# The labels' bytes: the words of the file made into labels here, put into
# the code page by iconv (with //TRANSLIT where kestrl transliterates).
words = dict(line.split('=', 1) for line in open(sys.argv[3], encoding='utf-8').read().splitlines()
             if '=' in line and not line.startswith('#'))
edges = [10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60]
labels = []
for k in range(12):
    if k == 0: text = words['under'].replace('{high}', '9')
    elif k == 11: text = words['over'].replace('{low}', '60')
    else:
        pattern = words.get('screen-between', words['between'])
        text = pattern.replace('{low}', str(edges[k - 1])).replace('{high}', str(edges[k] - 1))
    labels.append(text)
target = 'CP' + sys.argv[4] + ('//TRANSLIT' if sys.argv[5] == '--transliterate' else '')
for k, text in enumerate(labels):
    want = subprocess.run(['iconv', '-f', 'UTF-8', '-t', target], input=text.encode(),
                          capture_output=True, check=True).stdout
    if got[k] != want:
        problems.append('label %d: %r, iconv gives %r' % (k + 1, got[k], want))
print('\n'.join(problems) or 'labels as iconv writes them')
sys.exit(1 if problems else 0)
PY
      # ansilove takes the font from the SAUCE record: the letters drawn
      # in the code page's font, not in code page 437's.
      ansilove -q -S -o "$dir/sauce.png" "$dir/AGES.ANS" > /dev/null
      ansilove -q -f "cp$page" -o "$dir/font.png" "$dir/AGES.ANS" > /dev/null
      [ "$page" = 437 ] && ansilove -q -f 80x25 -o "$dir/font.png" "$dir/AGES.ANS" > /dev/null
      ppm_of "$dir/sauce.png"
      ppm_of "$dir/font.png"
      cmp -s "$dir/sauce.ppm" "$dir/font.ppm" || fail "$name: ansilove -S does not draw code page $page"
      if [ "$page" != 437 ]; then
        ansilove -q -f 80x25 -o "$dir/cp437.png" "$dir/AGES.ANS" > /dev/null
        ppm_of "$dir/cp437.png"
        cmp -s "$dir/sauce.ppm" "$dir/cp437.ppm" && fail "$name: code page $page's letters look as 437's"
      fi
      font=$(tail -c 22 "$dir/AGES.ANS" | tr -d '\0')
      expected_font="IBM VGA $page"
      [ "$page" = 437 ] && expected_font="IBM VGA"
      expect_equal "$name: the SAUCE font" "$expected_font" "$font"
    done << CASES
German $SHARE/labels/de.txt 437
Finnish $SHARE/labels/fi.txt 437
Portuguese $WORK/pt.txt 850
Portuguese $WORK/pt.txt 860
Polish $SHARE/labels/pl.txt 852
Polish $SHARE/labels/pl.txt 437 --transliterate
Russian $SHARE/labels/ru.txt 866
CASES
    # Portuguese in 437: refused, the character and its line named, nothing
    # written.
    demo_board "$WORK/refused"
    run_on_day "$WORK/refused" --labels="$WORK/pt.txt" --ans
    expect_equal "Portuguese in 437: exit status" 2 "$status"
    expect_equal "Portuguese in 437: the line" \
      "kestrl: $WORK/pt.txt line 5: 'ã' is not in code page 437 (code pages 850, 857, 860 hold it; --transliterate writes 'a') (error 2)" \
      "$(cat "$WORK/err")"
    expect_equal "Portuguese in 437: nothing written" "KESTRL.CFG USERS.DAT" "$(ls "$WORK/refused" | paste -sd' ')"
    # Every shipped labels file in each code page its first lines name.
    for file in "$SHARE"/labels/*.txt; do
      for page in $(sed -n 's/.*Code pages: //p' "$file" | tr -d ','); do
        run_on_day "$WORK/refused" --labels="$file" --codepage="$page" --check
        [ "$status" -le 1 ] || fail "$(basename "$file") in $page: status $status: $(cat "$WORK/err")"
        grep -q '^  \* Boards that take their screens for code page 437' "$WORK/out" &&
          [ "$page" = 437 ] && fail "$(basename "$file") in 437 warns of code page 437"
      done
    done
    ;;
  groups)
    dir="$WORK/board"
    demo_board "$dir"
    # The demo's users counted here: each age from its birth date as the
    # board's rule reads it (a piece of two digits its number, anything
    # else 0; a birthday not yet come takes a year off; a negative age is
    # a century later), on 2026-12-23.
    "$PYTHON" - "$dir/USERS.DAT" > "$WORK/ages" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
def piece(b):
    return int(b) if len(b) == 2 and b.isdigit() else 0
for r in range(len(data) // 256):
    field = data[r * 256 + 91:r * 256 + 100]
    month, day, year = piece(field[0:2]), piece(field[3:5]), piece(field[6:8])
    age = 26 - year - (1 if (12, 23) < (month, day) else 0)
    print(age + 100 if age < 0 else age)
PY
    while read -r edges; do
      label=${edges:-default}
      arguments=(--asc --html --json)
      [ -n "$edges" ] && arguments+=(--groups="$edges")
      run_on_day "$dir" "${arguments[@]}"
      expect_equal "$label: exit status" 0 "$status"
      run_on_day "$dir" --check "${arguments[@]}"
      cp "$WORK/out" "$WORK/check"
      "$PYTHON" - "$WORK/ages" "${edges:-10,15,20,25,30,35,40,45,50,55,60}" "$dir/AGES" \
        "$WORK/check" > "$WORK/compared" <<'PY' || fail "$label: $(head -5 "$WORK/compared")"
import html, json, re, sys
ages = [int(a) for a in open(sys.argv[1])]
edges = sorted(set(int(e) for e in sys.argv[2].split(',')) - {0})
counts = [0] * (len(edges) + 1)
for age in ages:
    counts[sum(1 for e in edges if age >= e)] += 1
base = sys.argv[3]
problems = []
def want(what, got):
    if got != counts: problems.append('%s: %s, counted here %s' % (what, got, counts))
bbs = open(base + '.BBS', 'rb').read()
want('display file', [int(n) for n in re.findall(rb'@X05 *(\d+) @X09', bbs)])
rows = bbs.split(b'\r\n')
if len(rows) != 5 + len(counts) + 1:
    problems.append('the display file has %d lines for %d groups' % (len(rows) - 1, len(counts)))
asc = open(base + '.ASC', encoding='ascii').read()
want('.ASC', [int(n) for n in re.findall(r'\| +(\d+) \|', asc)])
summary = json.load(open(base + '.JSON'))
want('JSON', [g['count'] for g in summary['groups']])
lows = [g['lower'] for g in summary['groups']]
if lows[1:] != edges: problems.append('JSON lower edges %s, not %s' % (lows, edges))
page = open(base + '.HTML', encoding='utf-8').read()
want('web page table', [int(n) for n in re.findall(r'<td>(\d+)</td>', page)])
check = open(sys.argv[4], encoding='utf-8').read()
section = check[check.index('Users:'):check.index('The display screen')]
cells = re.findall(r'(\S.*?) {2,}(\d+)(?= {6}|$)', section.split('\n', 1)[1], re.M)
labels = [c[0] for c in cells]
by_label = {c[0]: int(c[1]) for c in cells}
names = json.load(open(base + '.JSON'))['groups']
want('--check', [by_label.get(g['label'], -1) for g in names])
print('\n'.join(problems) or 'counts agree: %s' % counts)
sys.exit(1 if problems else 0)
PY
      tail -1 "$WORK/compared"
    done << 'CASES'

13,40,65
0
65,18,13,40
18,18,40,40,65
0,18,65
18,120
CASES
    ;;
  *)
    unknown_case
    ;;
esac
finish
