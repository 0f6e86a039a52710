# The bash completion: the options --help lists (after the first word only
# those not given yet, --dosbox-conf= again, and neither --help nor
# --version), a file name after the options that take a path (--log= among
# them), a number after --hide-below=.
#   completion.sh COMPLETION_FILE KESTRL
COMPLETION=$(realpath "$1")
KESTRL=$(realpath "$2")
source "$(dirname "$0")/../e2e/common.sh"

mkdir -p "$WORK/bin" "$WORK/board/FORMS"
ln -s "$KESTRL" "$WORK/bin/kestrl"
touch "$WORK/board/AGES.BBS" "$WORK/board/dosbox.conf" "$WORK/board/KESTRL.LOG"
cd "$WORK/board"
PATH="$WORK/bin:$PATH"
source "$COMPLETION"
expect_equal "the completion is kestrl's" "complete -F _kestrl kestrl" "$(complete -p kestrl)"

# The words of the line as bash splits them ("=" its own word), the cursor
# in the last; then what is offered, sorted.
cases=(
  'kestrl --a|--ans --ans= --asc --asc='
  'kestrl --c|--check'
  'kestrl --hid|--hide-below='
  'kestrl --us|--users='
  'kestrl --users = m|maximus mystic'
  'kestrl --users = synchronet|synchronet synchronet-day-first'
  'kestrl --v|--version'
  'kestrl --he|--help'
  'kestrl --ans = A|AGES.BBS'
  'kestrl --check --json = F|FORMS'
  'kestrl --html=A|AGES.BBS'
  'kestrl --lo|--log='
  'kestrl --log = K|KESTRL.LOG'
  'kestrl --check --log=F|FORMS'
  'kestrl --hide-below = 9|9 90 91 92 93 94 95 96 97 98 99'
  'kestrl --hide-below = 10|10 100'
  'kestrl --hide-below = 1|10 100 11 12 13 14 15 16 17 18 19'
  # After the first word, what is given is not offered again, nor --help.
  'kestrl --check --|--ans --ans= --asc --asc= --dosbox-conf= --hide-below= --html --html= --json --json= --leave-out= --log= --users='
  'kestrl --check --c|'
  'kestrl --check --h|--hide-below= --html --html='
  'kestrl --ans = A --a|--asc --asc='
  'kestrl --json=X --j|'
  'kestrl --dosbox-conf = d --dos|--dosbox-conf='
  'kestrl --hide-below = 5 --hide|'
  'kestrl --check --v|'
)
# Options that a build has take their value as the others do.
for option in --dosbox-conf; do
  "$KESTRL" --help | grep -q -- "$option=" && cases+=("kestrl $option = d|dosbox.conf")
done
for case in "${cases[@]}"; do
  read -ra COMP_WORDS <<< "${case%%|*}"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kestrl 2>/dev/null
  expect_equal "'${case%%|*}'" "${case#*|}" "$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd " ")"
done

# Every option of --help is offered.
COMP_WORDS=(kestrl --) COMP_CWORD=1
_kestrl 2>/dev/null
for option in $("$KESTRL" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  printf '%s\n' "${COMPREPLY[@]}" | grep -qE -- "^$option=?\$" || fail "$option is not offered"
done
finish
