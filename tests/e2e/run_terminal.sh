# The real binary on a terminal: an 80x25 tmux pane with a UTF-8 locale.
# The rows and colours of a normal run, the report and key wait of a failed
# one (a whole key taken, nothing left for the shell), Ctrl-C during a run
# that is held in its scan, and every signal that ends a
# held run putting the terminal back. Signals go to the run's own pid.
KESTRL=$(realpath "$1")
source "$(dirname "$0")/common.sh"
needs_tools tmux perl

source "$HERE/tmux_pane.sh"


board="$WORK/board"
mkdir -p "$board"
write_config "$board/KESTRL.CFG" "" "AGES"

# A normal run.
start "$board" "'$KESTRL'"
finished || fail "normal run did not end"
expect_equal "rc" 0 "$(cat "$WORK/rc")"
expect_equal "row 1" "" "$(row 1)"
expect_equal "row 2" "$BANNER_LINE" "$(row 2)"
expect_equal "row 3" "$CREDIT_LINE" "$(row 3)"
expect_equal "row 4" "" "$(row 4)"
expect_equal "row 5" "Creating Display Screen: AGES.BBS" "$(row 5)"
white49="$(repeat W 49)$(repeat g 31)"
expect_equal "row 2 colours" "$white49	$(repeat k 80)" "$(colours 2)"
expect_equal "row 3 colours" "$white49	$(repeat k 80)" "$(colours 3)"
expect_equal "row 5 colours" "$(repeat Y 25)$(repeat G 8)$(repeat g 47)	$(repeat k 80)" "$(colours 5)"
expect_equal "cursor after a normal run (column, row, shown)" "0 5 1" "$(cursor)"

# No configuration: the report on row 6, the key prompt on row 8, a key.
empty="$WORK/empty"
mkdir -p "$empty"
start "$empty" "'$KESTRL'"
if wait_for_text "Hit any key to return to system"; then
  expect_equal "report row" "$(report_line "File not found" 0047)" "$(row 6)"
  expect_equal "row 7" "" "$(row 7)"
  expect_equal "prompt row" "Hit any key to return to system" "$(row 8)"
  expect_equal "report colours" "$(repeat g 80)	$(repeat k 80)" "$(colours 6)"
  expect_equal "cursor hidden while waiting" "1" "$(cursor | cut -d' ' -f3 | tr 01 10)"
  sleep_past_key_wait 200
  tmux -S "$SOCK" send-keys -t t x
  finished || fail "the key did not end the run"
  expect_equal "rc after the key" 53 "$(cat "$WORK/rc")"
  # Then, with the terminal put back, the line on stderr below.
  expect_equal "stderr row" "kestrl: $empty/KESTRL.CFG: No such file or directory (error 53)" "$(row 9)"
  expect_equal "cursor after the key" "0 9 1" "$(cursor)"
fi

# A run held in a long scan (a sparse user file of a terabyte, which cutting
# to nothing ends), with the terminal's modes before and after it. The run's
# pid is written by the shell that becomes it.
held_run() {
  rm -f "$board/USERS.DAT" "$WORK/pid"
  truncate -s 1T "$board/USERS.DAT" || return 1
  start "$board" "stty -g > '$WORK/before'; sh -c 'echo \$\$ > $WORK/pid; exec \"\$0\"' '$KESTRL'; status=\$?; stty -g > '$WORK/after'; (exit \$status)"
  wait_for_text "$CREDIT_LINE"
}

# Ctrl-C while the run is held does not end it, and the terminal's modes are
# the same afterwards.
if held_run; then
  tmux -S "$SOCK" send-keys -t t C-c
  sleep 0.5
  kill -0 "$(cat "$WORK/pid")" 2>/dev/null || fail "Ctrl-C ended the run"
  : > "$board/USERS.DAT"
  finished || fail "held run did not end"
  expect_equal "rc after Ctrl-C" 0 "$(cat "$WORK/rc")"
  expect_equal "row 5 after Ctrl-C" "Creating Display Screen: AGES.BBS" "$(row 5)"
  screen_text | grep -qF '^C' && fail "^C was echoed"
  expect_equal "terminal modes restored" "$(cat "$WORK/before")" "$(cat "$WORK/after")"
fi

# Each signal that ends a held run: the terminal is put back (cursor shown,
# modes as before) and the process dies of the signal.
for signal in TERM HUP USR1 USR2 ALRM XCPU SEGV ABRT; do
  if held_run; then
    expect_equal "cursor hidden during the run" "0" "$(cursor | cut -d' ' -f3)"
    kill -"$signal" "$(cat "$WORK/pid")"
    finished || fail "SIG$signal did not end the run"
    expect_equal "status after SIG$signal" $((128 + $(kill -l "$signal"))) "$(cat "$WORK/rc")"
    expect_equal "cursor shown after SIG$signal" "1" "$(cursor | cut -d' ' -f3)"
    expect_equal "terminal modes restored after SIG$signal" "$(cat "$WORK/before")" "$(cat "$WORK/after")"
  fi
done

# At the key wait, a key that sends several bytes (an arrow, a function key,
# a letter outside ASCII) is taken whole: the shell that follows finds
# nothing typed.
for key in Up F1 F5 é; do
  start "$empty" "'$KESTRL'; stty -icanon min 0 time 5; dd bs=64 count=1 2>/dev/null | od -An -tx1 > '$WORK/left'"
  if wait_for_text "Hit any key to return to system"; then
    sleep_past_key_wait 200
    if [ "$key" = é ]; then tmux -S "$SOCK" send-keys -t t -l "$key"; else tmux -S "$SOCK" send-keys -t t "$key"; fi
    finished || fail "$key did not end the key wait"
    expect_equal "left in the terminal's input after $key" "" "$(tr -d ' \n' < "$WORK/left")"
  fi
done

finish
