# The forms of the display screen on the real binary, each case its own test:
#   screen_forms.sh CASE KESTRL MAKE_USERS
# same_look: on the demo board and on boards with long titles, "@X" codes in
#   the texts and bright backgrounds, ansilove draws the .ANS exactly as the
#   .BBS, at 8 and 9 pixels a cell; the SAUCE record reads back; the .ASC is
#   ASCII with the same counts; the JSON parses with the same counts; the
#   page asks for nothing; the display file is that of a bare run.
# hide_below: --hide-below=5 on groups of 0, 1, 4, 5 and 300: "<5" for 1 and
#   4 in every form, null in the JSON; an old form replaced keeps its mode;
#   --check hides them too, names where the forms would go, writes nothing.
# leave_out: on the demo board, --leave-out=1, 2999-3000,1, a range past the
#   end and a number past it: every form shows the counts of a bare run less
#   those of the records left out; the JSON and --check say how many; a
#   number past the last record is a warning of the check; bad lists end
#   with status 2 and write nothing.
# missing_directory, read_only, access_refused: a form that cannot be
#   written ends the run with 76, 70 or 75 at its site, its line on the
#   standard error naming the form; the display file and the forms before it
#   are new, the failing one and those after it old.
# board_files: a form over the board's own files or another form's, a
#   directory-like path or "-": status 2, every file as it was, --check too.
# browser: headless Chromium loads the web page of a board with colour codes,
#   bright backgrounds, code-page-437 letters and HTML's own signs in its
#   texts; each character sits on the 80-column grid with the glyph and the
#   colours ansilove draws for the display file; the page asks for nothing.
#   The screenshot is kept in ARTIFACTS (4th argument).
# page_sizes: headless Chromium shows the page of a small board with hidden
#   counts as a phone (390 x 844) and a desktop window (1280 x 800) do: the
#   80 columns in the window at 8 and 16 px or more, the rows one em apart,
#   the box's vertical lines without a gap, the title's "y" whole, lang, the
#   table's caption and its rows as the JSON's groups, contrast of 4.5:1 or
#   more, and the table, not the box art, what a screen reader reads
#   (page_on_screens.py). Screenshots kept in ARTIFACTS.
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
ARTIFACTS=${4:-}
source "$(dirname "$0")/common.sh"

PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || skip "no /usr/bin/python3"
needs_tools faketime

# run_on_day DIR ARGUMENTS...: kestrl with ARGUMENTS in DIR on 2026-12-23,
# as run_in runs it.
run_on_day() {
  local dir=$1
  shift
  (cd "$dir" && TZ=UTC faketime '2026-12-23 12:00:00' "$KESTRL" "$@" > "$WORK/out" 2> "$WORK/err" \
     < /dev/null)
  status=$?
}

# The counts a display screen shows, one a line: "<5" where hidden.
counts_of() {
  LC_ALL=C grep -ao '@X05 *<\?[0-9]* @X09' "$1" | sed 's/@X05 *//; s/ @X09//'
}

# board DIR HEADING FOOTER TITLE: the demo board's users under other texts.
board() {
  mkdir -p "$1"
  printf 'Kestrel Nest\r\nSysop\r\n\r\nAGES\r\n%s\r\n%s\r\n%s\r\n' "$2" "$3" "$4" > "$1/KESTRL.CFG"
  "$MAKE_USERS" "$1/USERS.DAT"
}

case "$CASE" in
  same_look)
    needs_tools ansilove pngtopnm
    mkdir -p "$WORK/demo"
    cp "$HERE/../../examples/board/KESTRL.CFG" "$WORK/demo/"
    "$MAKE_USERS" "$WORK/demo/USERS.DAT"
    long=$(printf 'L%.0s' $(seq 1 100))
    eighty=$(printf 'E%.0s' $(seq 1 80))
    board "$WORK/long" "Kestrel Nest" "Counted every night" "$long"
    board "$WORK/eighty" "$eighty" "Counted every night" "$eighty"
    board "$WORK/codes" "@X1EThe @X4FKestrel@X0E Nest" "@X02Counted @X0Aevery@X07 night" \
      "@X0BOur @X0Dcallers@X0C by age"
    board "$WORK/bright" "@XCFbright @X9Ebackgrounds @XF0here" "@X8Fgrey@X70 and @XE1yellow" \
      "@XA0Our callers by age"
    for name in demo long eighty codes bright; do
      dir="$WORK/$name"
      mkdir -p "$WORK/bare-$name"
      cp "$dir/KESTRL.CFG" "$dir/USERS.DAT" "$WORK/bare-$name/"
      run_on_day "$WORK/bare-$name"
      run_on_day "$dir" --ans --asc --html --json
      expect_equal "$name: exit status" 0 "$status"
      expect_bytes "$name: the display file is a bare run's" "$WORK/bare-$name/AGES.BBS" "$dir/AGES.BBS"
      for bits in 8 9; do
        ansilove -q -t pcb -b $bits -o "$dir/bbs$bits.png" "$dir/AGES.BBS" > /dev/null
        ansilove -q -S -b $bits -o "$dir/ans$bits.png" "$dir/AGES.ANS" > /dev/null
        pngtopnm "$dir/bbs$bits.png" > "$dir/bbs$bits.ppm"
        pngtopnm "$dir/ans$bits.png" > "$dir/ans$bits.ppm"
        cmp -s "$dir/bbs$bits.ppm" "$dir/ans$bits.ppm" ||
          fail "$name: ansilove draws the .ANS unlike the .BBS at $bits pixels"
      done
      # The SAUCE record, field by field.
      title=$(sed -n 7p "$dir/KESTRL.CFG" | tr -d '\r' | sed 's/@X[0-9A-F][0-9A-F]//g' | cut -c1-35)
      bright=0
      LC_ALL=C grep -q '@X[89A-F]' "$dir/AGES.BBS" && bright=1
      "$PYTHON" - "$dir/AGES.ANS" "$title" "$bright" "$dir/bbs8.ppm" > "$WORK/sauce" <<'PY' || fail "$name: SAUCE: $(cat "$WORK/sauce")"
import struct, sys
data = open(sys.argv[1], 'rb').read()
title, bright = sys.argv[2].encode('latin-1'), int(sys.argv[3])
body, eof, sauce = data[:-129], data[-129:-128], data[-128:]
problems = []
def want(what, got, expected):
    if got != expected: problems.append('%s: %r, not %r' % (what, got, expected))
want('end of file byte', eof, b'\x1a')
want('id and version', sauce[0:7], b'SAUCE00')
want('title', sauce[7:42], title.ljust(35))
want('author', sauce[42:62], b' ' * 20)
want('group', sauce[62:82], b' ' * 20)
want('date', sauce[82:90], b'20261223')
size, data_type, file_type, width, rows, t3, t4, comments, flags = struct.unpack('<IBBHHHHBB', sauce[90:106])
want('file size', size, len(body))
want('data type', data_type, 1)
want('file type', file_type, 1)
want('width', width, 80)
# The rows ansilove draws for the .BBS, 16 pixels each.
want('rows', rows, int(open(sys.argv[4], 'rb').read().split()[2]) // 16)
want('flags', flags, 2 | bright)
want('font', sauce[106:128], b'IBM VGA'.ljust(22, b'\0'))
want('starts with a reset', body[:4], b'\x1b[0m')
want('ends with a reset', body[-4:], b'\x1b[0m')
print('\n'.join(problems))
sys.exit(1 if problems else 0)
PY
      # The .ASC: ASCII, CR LF, the same counts.
      LC_ALL=C grep -q '[^ -~'$'\r'']' "$dir/AGES.ASC" && fail "$name: the .ASC holds a byte outside 32-126"
      [ "$(tr -d '\r' < "$dir/AGES.ASC" | wc -l)" = "$(grep -c $'\r$' "$dir/AGES.ASC")" ] ||
        fail "$name: a line of the .ASC does not end in CR LF"
      counts_of "$dir/AGES.BBS" > "$WORK/counts"
      grep -o '| *[0-9]* |$' <(tr -d '\r' < "$dir/AGES.ASC") | tr -d '| ' > "$WORK/asc-counts"
      expect_bytes "$name: the .ASC's counts" "$WORK/counts" "$WORK/asc-counts"
      # The JSON parses, with the display screen's counts.
      "$PYTHON" -c 'import json, sys
d = json.load(open(sys.argv[1]))
print("\n".join(str(g["count"]) for g in d["groups"]))' "$dir/AGES.JSON" > "$WORK/json-counts" ||
        fail "$name: the JSON does not parse"
      expect_bytes "$name: the JSON's counts" "$WORK/counts" "$WORK/json-counts"
      # The page stands alone.
      LC_ALL=C grep -aiE '<script|<link|<img|<iframe|<object|src=|href=|url\(|@import|//' \
        "$dir/AGES.HTML" && fail "$name: the page refers to something outside it"
    done
    ;;
  browser)
    needs_tools ansilove pngtopnm
    [ -x /usr/bin/chromium ] && [ -x /usr/bin/chromedriver ] || skip "chromium or chromium-driver is not installed"
    "$PYTHON" -c 'import selenium' 2>/dev/null || skip "python3-selenium is not installed"
    sfm=/usr/share/consoletrans/cp437.sfm.gz
    [ -e "$sfm" ] || skip "no $sfm (console-data)"
    dir="$WORK/board"
    board "$dir" $'@X1EThe @XCFKestrel@X0E Nest \x82t\xE9 \xB0\xB1\xB2\xDB <&> "\x01"' \
      $'@X8FCounted@X07 \'every\' night \x9C\xE0\xFB' '@XA0Our <b>callers</b> & their ages'
    run_on_day "$dir" --html
    expect_equal "exit status" 0 "$status"
    ansilove -q -t pcb -b 8 -o "$dir/bbs.png" "$dir/AGES.BBS" > /dev/null
    pngtopnm "$dir/bbs.png" > "$dir/bbs.ppm"
    mkdir -p "${ARTIFACTS:=$WORK}"
    "$PYTHON" "$HERE/page_in_browser.py" "$dir/AGES.HTML" "$dir/AGES.BBS" "$dir/bbs.ppm" "$sfm" \
      "$ARTIFACTS/screen_forms_page.png" 'Our <b>callers</b> & their ages' > "$WORK/compared" 2>&1 ||
      fail "the page in the browser: $(head -20 "$WORK/compared")"
    tail -1 "$WORK/compared"
    [ -s "$ARTIFACTS/screen_forms_page.png" ] || fail "no screenshot"
    ;;
  page_sizes)
    needs_tools pngtopnm
    [ -x /usr/bin/chromium ] && [ -x /usr/bin/chromedriver ] || skip "chromium or chromium-driver is not installed"
    "$PYTHON" -c 'import selenium' 2>/dev/null || skip "python3-selenium is not installed"
    # A small board, so that some groups are hidden; the title has its "y".
    dir="$WORK/board"
    mkdir -p "$dir"
    cp "$HERE/../../examples/board/KESTRL.CFG" "$dir/"
    "$MAKE_USERS" "$dir/USERS.DAT" 150
    run_on_day "$dir" --html --json --hide-below=12
    expect_equal "exit status" 0 "$status"
    "$PYTHON" -c 'import json, sys
sys.exit(0 if None in [g["count"] for g in json.load(open(sys.argv[1]))["groups"]] else 1)' \
      "$dir/AGES.JSON" || fail "no group is hidden"
    mkdir -p "${ARTIFACTS:=$WORK}"
    "$PYTHON" "$HERE/page_on_screens.py" "$dir/AGES.HTML" "$dir/AGES.JSON" "Our callers by age" \
      "$ARTIFACTS/screen_forms_page" > "$WORK/compared" 2>&1 ||
      fail "the page on a phone and a desktop: $(head -20 "$WORK/compared")"
    tail -1 "$WORK/compared"
    ;;
  hide_below)
    dir="$WORK/board"
    mkdir -p "$dir"
    write_config "$dir/KESTRL.CFG" "" "AGES"
    # 1 aged 12, 4 aged 17, 5 aged 22, 300 aged 76; the other groups empty.
    { record '01-01-14 '
      for i in 1 2 3 4; do record '01-01-09 '; done
      for i in 1 2 3 4 5; do record '01-01-04 '; done
      for i in $(seq 300); do record '01-01-50 '; done; } > "$dir/USERS.DAT"
    # An old form keeps its mode when it is replaced.
    printf 'old' > "$dir/AGES.ANS"
    chmod 640 "$dir/AGES.ANS"
    run_on_day "$dir" --hide-below=5 --ans --asc --html --json
    expect_equal "exit status" 0 "$status"
    expect_equal "the .ANS's mode" 640 "$(stat -c %a "$dir/AGES.ANS")"
    printf '%s\n' 0 '<5' '<5' 5 0 0 0 0 0 0 0 300 > "$WORK/expected"
    counts_of "$dir/AGES.BBS" > "$WORK/counts"
    expect_bytes "the display file's counts" "$WORK/expected" "$WORK/counts"
    printf '                   \263       @X0310   -   14       @X09\263  @X05 <5 @X09\263\r\n' > "$WORK/row"
    LC_ALL=C grep -qaF "$(cat "$WORK/row")" "$dir/AGES.BBS" || fail "the row of 10 - 14 is not as written"
    [ "$(LC_ALL=C grep -ac '<5' "$dir/AGES.ANS")" = 2 ] || fail "the .ANS does not show <5 twice"
    [ "$(grep -c '|   <5 |' "$dir/AGES.ASC")" = 2 ] || fail "the .ASC does not show <5 twice"
    [ "$(grep -c '&lt;5' "$dir/AGES.HTML")" = 4 ] && [ "$(grep -c '<td>&lt;5</td>' "$dir/AGES.HTML")" = 2 ] ||
      fail "the page does not show <5 twice on its screen and twice in its table"
    "$PYTHON" -c 'import json, sys
d = json.load(open(sys.argv[1]))
assert d["hideBelow"] == 5, d["hideBelow"]
print("\n".join("null" if g["count"] is None else str(g["count"]) for g in d["groups"]))' \
      "$dir/AGES.JSON" > "$WORK/json-counts" || fail "the JSON does not parse"
    printf '%s\n' 0 null null 5 0 0 0 0 0 0 0 300 > "$WORK/expected"
    expect_bytes "the JSON's counts" "$WORK/expected" "$WORK/json-counts"
    # The check shows the same, places the forms and writes none of them.
    ls -l --time-style=full-iso "$dir" > "$WORK/before"
    run_on_day "$dir" --check --hide-below=5 --ans=new/X.ANS --json
    grep -q '^  10 - 14  *<5  ' "$WORK/out" || fail "the check shows the hidden count: $(grep '10 - 14' "$WORK/out")"
    grep -qxF "  ANSI screen    $dir/new/X.ANS  (its directory $dir/new is not there)" "$WORK/out" ||
      fail "the check does not place the .ANS: $(grep -F 'ANSI' "$WORK/out")"
    grep -qxF "  JSON summary   $dir/AGES.JSON  (its directory is there)" "$WORK/out" ||
      fail "the check does not place the JSON: $(grep -F 'JSON' "$WORK/out")"
    ls -l --time-style=full-iso "$dir" > "$WORK/after"
    expect_bytes "the check wrote nothing" "$WORK/before" "$WORK/after"
    ;;
  leave_out)
    # The counts of every form, one line a form: "BBS 0 12 ...".
    all_counts() {
      "$PYTHON" - "$1" <<'PY'
import html, json, re, sys
base = sys.argv[1]
def counts(text, bar):
    return [m.group(1) for m in re.finditer(bar + r' +(<?\d+) ' + bar + r'\r?$', text, re.M)]
bbs = re.sub(r'@X[0-9A-F]{2}', '', open(base + '.BBS', encoding='cp437', newline='').read())
ans = re.sub(r'\x1b\[[0-9;]*m', '', open(base + '.ANS', encoding='cp437', newline='').read())
asc = open(base + '.ASC', encoding='ascii', newline='').read()
page = open(base + '.HTML', encoding='utf-8').read()
pre = html.unescape(re.sub(r'<[^>]*>', '', page[page.index('<pre'):page.index('</pre>')]))
summary = json.load(open(base + '.JSON'))
print('BBS', *counts(bbs, '\u2502'))
print('ANS', *counts(ans, '\u2502'))
print('ASC', *counts(asc, r'\|'))
print('HTML', *counts(pre, '\u2502'))
print('JSON', *[g['count'] for g in summary['groups']])
print('records', summary['records'], 'leftOut', summary['leftOut'])
PY
    }
    # board_of NAME RECORD...: a board of the demo's records named (from 1).
    board_of() {
      local name=$1 r
      shift
      mkdir -p "$WORK/$name"
      cp "$WORK/demo/KESTRL.CFG" "$WORK/$name/"
      for r in "$@"; do
        dd if="$WORK/demo/USERS.DAT" bs=256 skip=$((r - 1)) count=1 status=none
      done > "$WORK/$name/USERS.DAT"
    }
    mkdir -p "$WORK/demo"
    cp "$HERE/../../examples/board/KESTRL.CFG" "$WORK/demo/"
    "$MAKE_USERS" "$WORK/demo/USERS.DAT"
    records=$(($(stat -c %s "$WORK/demo/USERS.DAT") / 256))
    run_on_day "$WORK/demo" --ans --asc --html --json
    all_counts "$WORK/demo/AGES" > "$WORK/bare"
    expect_equal "the demo board's records" "records $records leftOut 0" "$(tail -1 "$WORK/bare")"
    # Each list against the bare counts less those of a board of the
    # records it leaves out (each form its own count).
    for list in 1 2999-3000,1 3000-99999 3001 1,1-2,2; do
      case "$list" in
        1) left=(1) ;;
        2999-3000,1) left=(1 2999 3000) ;;
        3000-99999) left=(3000) ;;
        3001) left=() ;;
        1,1-2,2) left=(1 2) ;;
      esac
      dir="$WORK/list-$list"
      mkdir -p "$dir"
      cp "$WORK/demo/KESTRL.CFG" "$WORK/demo/USERS.DAT" "$dir/"
      run_on_day "$dir" --leave-out="$list" --ans --asc --html --json
      expect_equal "$list: exit status" 0 "$status"
      all_counts "$dir/AGES" > "$WORK/counts"
      if [ ${#left[@]} -gt 0 ]; then
        board_of "left-$list" "${left[@]}"
        run_on_day "$WORK/left-$list" --json
        "$PYTHON" -c 'import json, sys
print(" ".join(str(g["count"]) for g in json.load(open(sys.argv[1]))["groups"]))' \
          "$WORK/left-$list/AGES.JSON" > "$WORK/left"
      else
        echo 0 0 0 0 0 0 0 0 0 0 0 0 > "$WORK/left"
      fi
      "$PYTHON" - "$WORK/bare" "$WORK/left" "$records" "${#left[@]}" > "$WORK/expected" <<'PY'
import sys
bare = [line.split() for line in open(sys.argv[1])][:5]
left = [int(n) for n in open(sys.argv[2]).read().split()]
for form in bare:
    print(form[0], *[int(n) - k for n, k in zip(form[1:], left)])
print('records', sys.argv[3], 'leftOut', sys.argv[4])
PY
      expect_bytes "$list: the counts of every form" "$WORK/expected" "$WORK/counts"
      # The check agrees, and warns of a number past the last record only.
      (cd "$dir" && TZ=UTC faketime "$RELEASE_DAY" "$KESTRL" --check --leave-out="$list" \
         > "$WORK/out" 2> "$WORK/err" < /dev/null)
      status=$?
      past=0
      [ "$list" = 3001 ] || [ "$list" = 3000-99999 ] && past=1
      expect_equal "$list: the check's status" "$past" "$status"
      grep -q "^Users: $records records, ${#left[@]} of them left out and not counted, " \
        "$WORK/out" || fail "$list: the check's users: $(grep '^Users' "$WORK/out")"
      if [ "$past" = 1 ]; then
        grep -qF -- "--leave-out names record ${list#*-}, past the user file's last record ($records)" \
          "$WORK/out" || fail "$list: no warning of the number past the end"
      fi
    done
    # Bad lists are mistakes: status 2, a line on the standard error, and
    # nothing written.
    mkdir -p "$WORK/bad"
    cp "$WORK/demo/KESTRL.CFG" "$WORK/demo/USERS.DAT" "$WORK/bad/"
    for list in '' 0 1, ,1 1,,2 5-3 -1 1- 1-2-3 x '1 2' 1.5 99999999999999999999; do
      run_on_day "$WORK/bad" --leave-out="$list" --json
      expect_equal "'$list': exit status" 2 "$status"
      expect_equal "'$list': the standard error" \
        "kestrl: --leave-out needs record numbers from 1, as in --leave-out=1,4-6 (try 'kestrl --help')" \
        "$(cat "$WORK/err")"
      expect_equal "'$list': the standard output" "" "$(cat "$WORK/out")"
    done
    run_on_day "$WORK/bad" --leave-out
    expect_equal "a bare --leave-out: exit status" 2 "$status"
    expect_equal "nothing written for a bad list" "KESTRL.CFG USERS.DAT" "$(ls "$WORK/bad" | paste -sd' ')"
    ;;
  missing_directory | read_only | access_refused)
    needs_root
    dir="$WORK/board"
    mkdir -p "$dir" "$WORK/forms"
    write_config "$dir/KESTRL.CFG" "" "AGES"
    record '03-15-61 ' > "$dir/USERS.DAT"
    for file in AGES.BBS AGES.ASC AGES.JSON; do printf 'old %s' "$file" > "$dir/$file"; done
    printf 'old form' > "$WORK/forms/X.ANS"
    case "$CASE" in
      missing_directory)
        run_on_day "$dir" --asc --ans=missing/X.ANS --json
        expect_report 76 "Path not found" 00BA
        form="$dir/missing/X.ANS"
        ;;
      read_only)
        unshare -m true 2>/dev/null || skip "cannot make a mount namespace"
        (cd "$dir" && unshare -m bash -c "mount --bind '$WORK/forms' '$WORK/forms' &&
          mount -o remount,bind,ro '$WORK/forms' && TZ=UTC faketime '2026-12-23 12:00:00' \
          '$KESTRL' --asc --ans='$WORK/forms/X.ANS' --json > '$WORK/out' 2> '$WORK/err' < /dev/null;
          echo \$? > '$WORK/status'") || skip "cannot mount read-only"
        status=$(cat "$WORK/status")
        expect_report 70 "Permission denied" 00BA
        form="$WORK/forms/X.ANS"
        ;;
      access_refused)
        command -v setpriv >/dev/null || skip "no setpriv"
        drop="setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search"
        $drop true 2>/dev/null || skip "cannot drop capabilities"
        chmod 444 "$WORK/forms/X.ANS"
        chmod 555 "$WORK/forms"
        (cd "$dir" && TZ=UTC faketime '2026-12-23 12:00:00' $drop "$KESTRL" --asc \
          --ans="$WORK/forms/X.ANS" --json > "$WORK/out" 2> "$WORK/err" < /dev/null)
        status=$?
        chmod 755 "$WORK/forms"
        expect_report 75 "Path/File access error" 00BA
        form="$WORK/forms/X.ANS"
        ;;
    esac
    grep -qE "^kestrl: $form: .* \(error $status\)\$" "$WORK/err" ||
      fail "the line on the standard error does not name the form: $(cat "$WORK/err")"
    counts_of "$dir/AGES.BBS" | grep -qx 1 || fail "the display file is not new"
    grep -q '|    1 |' "$dir/AGES.ASC" || fail "the form before the failing one is not new"
    expect_equal "the failing form" "old form" "$(cat "$WORK/forms/X.ANS")"
    expect_equal "the form after it" "old AGES.JSON" "$(cat "$dir/AGES.JSON")"
    expect_equal "nothing left beside them" "AGES.ASC AGES.BBS AGES.JSON KESTRL.CFG USERS.DAT" \
      "$(ls "$dir" | paste -sd' ')"
    expect_equal "nothing left beside the form" "X.ANS" "$(ls "$WORK/forms" | paste -sd' ')"
    ;;
  board_files)
    # A form named over one of the board's files (by another case, through
    # ./ or a link, or by a second name), over another form's file, a path
    # ending in a separator, or "-": status 2, one line on the standard
    # error, every file as it was; --check ends the same way.
    board "$WORK/b" "Kestrel Nest" "Footer" "Title"
    run_on_day "$WORK/b"
    mkdir "$WORK/b/sub"
    ln -s USERS.DAT "$WORK/b/LINK"
    ln "$WORK/b/KESTRL.CFG" "$WORK/b/SECOND"
    snapshot() {
      (cd "$WORK/b" && find . \( -type f -o -type l \) -print0 | sort -z | xargs -0 md5sum &&
         ls -lA --time-style=+%s.%N .)
    }
    snapshot > "$WORK/before"
    while read -r -a arguments; do
      label="${arguments[*]}"
      run_on_day "$WORK/b" "${arguments[@]}"
      expect_equal "$label: exit status" 2 "$status"
      expect_equal "$label: lines on the standard error" 1 "$(wc -l < "$WORK/err")"
      grep -q '^kestrl: --' "$WORK/err" || fail "$label: the line names no option: $(cat "$WORK/err")"
      run_on_day "$WORK/b" --check "${arguments[@]}"
      expect_equal "$label: --check's status" 2 "$status"
      snapshot > "$WORK/after"
      cmp -s "$WORK/before" "$WORK/after" ||
        fail "$label: a file changed: $(diff "$WORK/before" "$WORK/after" | head -3)"
    done << 'CASES'
--json=USERS.DAT
--ans=KESTRL.CFG
--ans=AGES.BBS
--ans=ages.bbs
--ans=./AGES.BBS
--html=sub/../Users.Dat
--html=LINK
--asc=SECOND
--ans=X --asc=X
--ans --html=AGES.ANS
--ans=sub/
--json=-
CASES
    ;;
  *)
    unknown_case
    ;;
esac
finish
