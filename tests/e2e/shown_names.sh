# Names from outside on a real terminal: a board whose directory, DOSBox
# file, missing mount directory, mount option, form path and display file
# name hold a terminal's controls (ESC, an OSC title, BEL, CR, LF, DEL, an
# 8-bit CSI and its UTF-8 form), shown by --check, by a failed run on the
# standard error and by a run on a terminal without escapes, each in a tmux
# pane. The pane's title stays what it was, the bytes the pane got hold no
# OSC, BEL or C1 control (kestrl writes none of its own), and the pane shows
# the names as \xNN.
KESTRL=$(realpath "$1")
source "$(dirname "$0")/common.sh"
needs_tools tmux
source "$HERE/tmux_pane.sh"

hostile=$'n\e[31m\e]2;OWNED\a\r\n\x7f\x9b\xc2\x9bz'
# Within one line of KESTRL.CFG, which CR and LF would end.
hostile_line=$'n\e[31m\e]2;OWNED\a\x7f\x9b\xc2\x9bz'
shown='n\x1B[31m\x1B]2;OWNED\x07'
# In a line DOSBox runs, which its batch reader takes without the BEL.
shown_run='n\x1B[31m\x1B]2;OWNED\x7F\x9B\xC2\x9Bz'

board="$WORK/b$hostile"
mkdir -p "$board" "$WORK/dos"
printf '[autoexec]\nmount c %s/dos\nmount e %s/missing%s\nmount f %s/dos -o%s\n' \
  "$WORK" "$WORK" "$hostile_line" "$WORK" "$hostile_line" > "$board/dosbox$hostile.conf"

# run_in_pane LABEL LINE4 COMMAND: COMMAND in a pane in the board, whose
# KESTRL.CFG has LINE4; the bytes the pane got are in $WORK/bytes.
run_in_pane() {
  local label=$1 title
  printf 'one\r\ntwo\r\n\r\n%s\r\nHeading\r\nFooter\r\nTitle\r\n' "$2" > "$board/KESTRL.CFG"
  start "$WORK" "true"
  finished
  title=$(tmux -S "$SOCK" display-message -p '#{pane_title}')
  : > "$WORK/bytes"
  # The pane's own shell runs nothing until its output is piped.
  start "$board" "sleep 0.5; $3 < /dev/null"
  tmux -S "$SOCK" pipe-pane -o "cat >> '$WORK/bytes'"
  finished || { fail "$label: did not end"; return; }
  expect_equal "$label: the pane's title" "$title" \
    "$(tmux -S "$SOCK" display-message -p '#{pane_title}')"
  LC_ALL=C grep -q $'\e]\|\a\|\x9b' "$WORK/bytes" && fail "$label: a raw OSC, BEL or C1 reached the pane"
  tmux -S "$SOCK" capture-pane -p -J -S - > "$WORK/pane"
}

# --check: the working directory, the DOSBox file's name, its lines, the
# directory of a mount line that is not there, an option, and a form.
run_in_pane "--check" AGES \
  "'$KESTRL' --check '--dosbox-conf=$board/dosbox$hostile.conf' '--ans=$WORK/forms$hostile/AGES.ANS'"
for what in "in $WORK/b$shown" "dosbox$shown" "missing$shown_run is no directory here" \
            "the option -o$shown_run" "forms$shown"; do
  grep -qF -- "$what" "$WORK/pane" || fail "--check: the pane does not show $what"
done

# A failed run's line on the standard error names its file.
mkdir -p "$board/USERS.DAT"
run_in_pane "a failed run" AGES "'$KESTRL' 2>&1 > /dev/null"
grep -qF "kestrl: $WORK/b$shown" "$WORK/pane" || fail "a failed run: the pane does not show its line"
rmdir "$board/USERS.DAT"

# On a terminal without escapes, the plain stream's display file name.
run_in_pane "TERM dumb" "AGES$hostile_line" "TERM=dumb '$KESTRL'"
grep -qF "Creating Display Screen: AGES$shown" "$WORK/pane" ||
  fail "TERM dumb: the pane does not show the name: $(cat "$WORK/pane")"
finish
