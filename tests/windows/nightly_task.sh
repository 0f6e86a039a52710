# The nightly task that README.txt and the Windows --help give, as a command
# prompt reads it: the two lines of each one's schtasks command run from a
# batch file with cmd's own rules (the ^ that continues the line, the quotes
# that keep && and > for the task), with a stand-in for schtasks (wine's
# cannot make a task from a command line) that runs the /tr command as the
# Task Scheduler does, from the system folder. With kestrl.exe in C:\kestrl
# (where README.txt unzips it) and the board in C:\BOARD: the task writes
# the same screen as a run there, shows nothing, and adds its one line to
# C:\BOARD\KESTRL.LOG (CR LF ended); without KESTRL.CFG its result is 53
# and the log's line says why. (Without C:\BOARD, Windows' cmd ends the
# task at its cd with 1; wine's goes on in the system folder, so that case
# is not made here.) The Windows --help ends its lines in CR LF.
#   nightly_task.sh KESTRL.exe MAKE_USERS.exe RUN_AS_TASK.exe README.txt
EXE=$(realpath "$1")
KESTRL=$EXE
MAKE_USERS=$(realpath "$2")
STAND_IN=$(realpath "$3")
README=$(realpath "$4")
source "$(dirname "$0")/../e2e/common.sh"
board="$WINEPREFIX/drive_c/BOARD"
mkdir -p "$WINEPREFIX/drive_c/kestrl"
cp "$EXE" "$WINEPREFIX/drive_c/kestrl/kestrl.exe"

"$KESTRL" --help < /dev/null > "$WORK/help"
[ "$(tr -d '\r' < "$WORK/help" | wc -l)" = "$(grep -c $'\r$' "$WORK/help")" ] ||
  fail "--help: a line without CR LF"
tr -d '\r' < "$WORK/help" > "$WORK/help.txt"
cp "$STAND_IN" "$WORK/schtasks.exe"
printf '%s\n' /create /sc daily /st 04:30 /tn kestrl-board /tr \
  'cmd /c cd /d C:\BOARD && C:\kestrl\kestrl.exe --log=KESTRL.LOG > NUL' > "$WORK/arguments"

# The log's one line a run: the local date and time, the status, then what
# the run came to; CR LF.
moment='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
good_line="^$moment status 0: records 300, left out 0, unreadable [0-9]+, counts( [0-9]+){12}"$'\r$'
missing_line="^$moment status 53: C:\\\\BOARD\\\\KESTRL.CFG: .* \\(error 53\\)"$'\r$'

for source in README.txt help; do
  [ "$source" = help ] && text="$WORK/help.txt" || text=$README
  task="$WORK/task-$source"
  mkdir -p "$task"
  cp "$WORK/schtasks.exe" "$task/"
  {
    printf '@echo off\r\n'
    grep -A1 '^ *schtasks /create' "$text" | sed 's/$/\r/'
  } > "$task/task.bat"
  [ "$(grep -c . "$task/task.bat")" = 3 ] || fail "$source: no schtasks command of two lines"

  # Each case: a label, what C:\BOARD holds (demo: the demo board; empty:
  # nothing), how many runs, the task's result, the board's files
  # afterwards, the log's lines.
  while read -r label holds runs result files lines; do
    rm -rf "$board" && mkdir -p "$board"
    if [ "$holds" = demo ]; then
      cp "$HERE/../../examples/board/KESTRL.CFG" "$board/"
      "$MAKE_USERS" "$board/USERS.DAT" 300
      rm -rf "$WORK/direct" && cp -r "$board" "$WORK/direct"
      (cd "$WORK/direct" && "$KESTRL" > /dev/null 2>&1 < /dev/null)
    fi
    for run in $(seq "$runs"); do
      (cd "$task" && wine cmd /c task.bat < /dev/null 2> "$WORK/err" | tr -d '\r' > "$WORK/out")
    done
    { cat "$WORK/arguments"; echo "result $result"; } > "$WORK/expected"
    expect_bytes "$source, $label: the arguments, the task's result, nothing shown" \
      "$WORK/expected" "$WORK/out"
    expect_equal "$source, $label: the board's files" "$files" "$(cd "$board" && LC_ALL=C ls | tr '\n' ,)"
    expect_equal "$source, $label: the log's lines" "$lines" "$(grep -c '' "$board/KESTRL.LOG")"
    case $holds in
      demo)
        expect_bytes "$source, $label: the display screen" "$WORK/direct/AGES.BBS" "$board/AGES.BBS"
        expect_equal "$source, $label: lines of a good run" "$lines" \
          "$(grep -cE "$good_line" "$board/KESTRL.LOG")"
        ;;
      empty)
        grep -qE "$missing_line" "$board/KESTRL.LOG" ||
          fail "$source, $label: the log says $(cat -A "$board/KESTRL.LOG")"
        ;;
    esac
  done <<'CASES'
board demo 2 0 AGES.BBS,KESTRL.CFG,KESTRL.LOG,USERS.DAT, 2
no-configuration empty 1 53 KESTRL.LOG, 1
CASES
done
finish
