# The nightly task that the Windows --help gives, as a command prompt reads
# it: the two lines of its schtasks command run from a batch file with cmd's
# own rules (the ^ that continues the line, the quotes that keep && and >
# for the task), with a stand-in for schtasks (wine's cannot make a task
# from a command line) that runs the /tr command as the Task Scheduler
# does. On a board in C:\BOARD the task writes the same screen as a run
# there and shows nothing; without KESTRL.CFG its result is 53 and nothing
# is made.
#   nightly_task.sh KESTRL.exe MAKE_USERS.exe RUN_AS_TASK.exe
EXE=$(realpath "$1")
KESTRL=$EXE
MAKE_USERS=$(realpath "$2")
STAND_IN=$(realpath "$3")
source "$(dirname "$0")/../e2e/common.sh"
board="$WINEPREFIX/drive_c/BOARD"

"$KESTRL" --help < /dev/null | tr -d '\r' > "$WORK/help"
mkdir -p "$WORK/task"
{
  printf '@echo off\r\n'
  grep -A1 '^ *schtasks /create' "$WORK/help" | sed 's/$/\r/'
} > "$WORK/task/task.bat"
cp "$STAND_IN" "$WORK/task/schtasks.exe"
printf '%s\n' /create /sc daily /st 04:30 /tn kestrl-board /tr \
  'cmd /c cd /d C:\BOARD && kestrl.exe > NUL' > "$WORK/arguments"

# Each case: a label, what C:\BOARD holds (demo: the demo board; bare:
# kestrl.exe alone), the task's result, the files afterwards.
while read -r label holds result files; do
  rm -rf "$board" && mkdir -p "$board"
  cp "$EXE" "$board/kestrl.exe"
  if [ "$holds" = demo ]; then
    cp "$HERE/../../examples/board/KESTRL.CFG" "$board/"
    "$MAKE_USERS" "$board/USERS.DAT" 300
    rm -rf "$WORK/direct" && cp -r "$board" "$WORK/direct"
    (cd "$WORK/direct" && "$KESTRL" > /dev/null 2>&1 < /dev/null)
  fi
  (cd "$WORK/task" && wine cmd /c task.bat < /dev/null 2> "$WORK/err" | tr -d '\r' > "$WORK/out")
  { cat "$WORK/arguments"; echo "result $result"; } > "$WORK/expected"
  expect_bytes "$label: the arguments, the task's result, nothing shown" "$WORK/expected" "$WORK/out"
  expect_equal "$label: the board's files" "$files" "$(cd "$board" && LC_ALL=C ls | tr '\n' ,)"
  [ "$holds" = demo ] &&
    expect_bytes "$label: the display screen" "$WORK/direct/AGES.BBS" "$board/AGES.BBS"
done <<'CASES'
board demo 0 AGES.BBS,KESTRL.CFG,USERS.DAT,kestrl.exe,
no-configuration bare 53 kestrl.exe,
CASES
finish
