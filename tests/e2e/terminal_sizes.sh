# The console on terminals of other sizes than 80x25, and resized while it
# runs, in tmux panes; each case its own test:
#   terminal_sizes.sh CASE KESTRL MAKE_USERS
# Smaller than 80x25, every row of the console is on the screen or in the
# pane's history, whole and in order (wrapped by the terminal, never cut or
# padded); 80x25 or larger, the rows of 80x25 at the top left. A resize
# draws the console anew, every cell of it in the console's black also on a
# terminal whose own background is another; the terminal's modes are as
# before afterwards.
CASE=$1
KESTRL=$(realpath "$2")
MAKE_USERS=$(realpath "$3")
source "$(dirname "$0")/common.sh"
needs_tools tmux perl
source "$HERE/tmux_pane.sh"

# The pane's history and screen, each row the terminal wrapped joined again
# (-J, which keeps the blanks at their ends: they are dropped), without the
# empty rows at the end.
trimmed() { sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
all_rows() { tmux -S "$SOCK" capture-pane -p -J -S - | trimmed; }
shown_rows() { tmux -S "$SOCK" capture-pane -p -J | trimmed; }
all_colours() { tmux -S "$SOCK" capture-pane -p -e -J -N -S - | perl "$HERE/pane_colours.pl" | cut -f1; }
size() { tmux -S "$SOCK" display-message -p '#{pane_width}x#{pane_height}'; }
resize() {
  tmux -S "$SOCK" resize-window -t t -x "${1%x*}" -y "${1#*x}"
  sleep 0.5
}

# A run whose modes and status are kept: stty -g before and after.
run_kept() {
  echo "stty -g > '$WORK/before'; sh -c 'echo \$\$ > $WORK/pid; exec \"\$0\"' '$KESTRL'; status=\$?; stty -g > '$WORK/after'; (exit \$status)"
}
expect_modes() { expect_equal "$1: terminal modes restored" "$(cat "$WORK/before")" "$(cat "$WORK/after")"; }

# The boards: a normal one, one without a configuration, one whose long
# display name fills the screen before its run fails (so the console
# scrolls), each with the rows its console shows on 80x25 or in a stream.
normal="$WORK/normal"
missing="$WORK/missing"
scrolls="$WORK/scrolls"
mkdir -p "$normal" "$missing" "$scrolls"
write_config "$normal/KESTRL.CFG" "" "AGES"
long_name=$(for i in $(seq 150); do printf 'N%08d.' "$i"; done)  # 1500 characters
write_config "$scrolls/KESTRL.CFG" "" "$long_name"
(cd "$scrolls" && "$KESTRL" > "$WORK/scrolls.out" 2> /dev/null < /dev/null)
scrolls_status=$?
report=$(report_line "File not found" 0047)
scrolls_report=$(tr -d '\r' < "$WORK/scrolls.out" | grep ' in module ')
[ -n "$scrolls_report" ] || fail "the long name's run reported nothing"

lines() { printf '%s\n' "$@"; }
expected_rows() {
  case $1 in
    normal) lines "" "$BANNER_LINE" "$CREDIT_LINE" "" "Creating Display Screen: AGES.BBS" ;;
    missing)
      lines "" "$BANNER_LINE" "$CREDIT_LINE" "" "" "$(report_line "File not found" 0047)" "" \
        "Hit any key to return to system" ;;
    scrolls)
      lines "" "$BANNER_LINE" "$CREDIT_LINE" "" "Creating Display Screen:"
      printf '%s.BBS' "$long_name" | fold -w 80
      echo
      lines "" "$scrolls_report" "" "Hit any key to return to system" ;;
  esac
}
expected_status() {
  case $1 in normal) echo 0 ;; missing) echo 53 ;; scrolls) echo "$scrolls_status" ;; esac
}
waits_for_key() { [ "$1" != normal ]; }

# board_run BOARD SIZE: the board's run in a pane of SIZE (COLUMNSxROWS);
# at the key wait the prompt must show, then a key ends it.
board_run() {
  local board=$1 size=$2 label="$1 at $2"
  start "$WORK/$board" "$(run_kept)" "${size#*x}" "${size%x*}"
  if waits_for_key "$board"; then
    wait_for_text "Hit any" || return
    sleep_past_key_wait 100
    expect_equal "$label: the prompt at the key wait" "Hit any key to return to system" \
      "$(shown_rows | tail -1)"
    expect_equal "$label: cursor hidden at the key wait" 0 "$(cursor | cut -d' ' -f3)"
    tmux -S "$SOCK" send-keys -t t x
  fi
  finished || { fail "$label: did not end"; return; }
  expect_equal "$label: exit status" "$(expected_status "$board")" "$(cat "$WORK/rc")"
  expect_modes "$label"
}

case "$CASE" in
  smaller)
    for size in 80x24 79x25 60x20 40x12 20x5; do
      for board in normal scrolls missing; do
        board_run "$board" "$size"
        label="$board at $size"
        # The rows, then the line on the standard error after a failure.
        expected=$(expected_rows "$board")
        waits_for_key "$board" && expected=$(printf '%s\n' "$expected" | sed '$d')
        got=$(all_rows | head -n "$(printf '%s\n' "$expected" | wc -l)")
        [ "$got" = "$expected" ] || fail "$label: the rows are not the console's:$(diff <(echo "$expected") <(echo "$got") | head -8)"
        all_rows | grep -q $'\x1b' && fail "$label: an escape sequence shows as text"
        tmux -S "$SOCK" capture-pane -p -J -S - | grep -q '[^ ]   *$' &&
          fail "$label: a row padded with blanks"
        read -r banner credit < <(all_colours | sed -n '2p;3p' | paste -sd' ')
        expect_equal "$label: the banner's colours" "$(repeat W 49)" "$banner"
        expect_equal "$label: the credit's colours" "$(repeat W 49)" "$credit"
        case $board in
          normal) expect_equal "$label: the progress line's colours" \
                    "$(repeat Y 25)$(repeat G 8)" "$(all_colours | sed -n 5p)" ;;
          missing) expect_equal "$label: the report's colours" "$(repeat g ${#report})" "$(all_colours | sed -n 6p)"
                   expect_equal "$label: the line on stderr, below" \
                     "kestrl: $missing/KESTRL.CFG: No such file or directory (error 53)" "$(all_rows | tail -1)" ;;
        esac
      done
    done
    ;;
  larger)
    # The 80x25 screen at the top left, the rest blank.
    for size in 100x30 132x50; do
      for board in normal missing; do
        board_run "$board" "$size"
        label="$board at $size"
        expected=$(expected_rows "$board")
        [ "$board" = missing ] &&
          expected=$(printf '%s\n' "$expected" "kestrl: $missing/KESTRL.CFG: No such file or directory (error 53)")
        expect_equal "$label: the screen" "$expected" "$(shown_rows)"
        expect_equal "$label: nothing in the history" 0 "$(tmux -S "$SOCK" display-message -p '#{history_size}')"
        expect_equal "$label: the banner's colours" "$(repeat W 49)$(repeat g 31)	$(repeat k 80)" "$(colours 2)"
      done
    done
    ;;
  resized_at_key_wait)
    # 80x25, then smaller, larger, back, and down to 20x5 and back: after
    # each, the report and the prompt on the screen.
    start "$missing" "$(run_kept)"
    if wait_for_text "Hit any key"; then
      for size in 50x15 100x40 80x25 20x5 80x25; do
        resize "$size"
        expect_equal "resized to $size" "$size" "$(size)"
        shown=$(shown_rows)
        expect_equal "$size: the prompt last" "Hit any key to return to system" "$(echo "$shown" | tail -1)"
        echo "$shown" | grep -qxF "$(report_line "File not found" 0047)" ||
          [ "$size" = 20x5 ] || fail "$size: no report on the screen: $shown"
        expect_equal "$size: cursor hidden" 0 "$(cursor | cut -d' ' -f3)"
        # Drawn anew on 50 columns: the rows as they wrap there, no row of
        # the blanks that padded them to 80.
        [ "$size" = 50x15 ] && expect_equal "50x15: the screen's rows" \
          "$(expected_rows missing | fold -w 50)" "$(tmux -S "$SOCK" capture-pane -p | trimmed)"
      done
      # Back on 80x25: the screen of 80x25, row by row.
      for row in 2 3 6 8; do
        expect_equal "back on 80x25: row $row" "$(expected_rows missing | sed -n "${row}p")" "$(row "$row")"
      done
      expect_equal "back on 80x25: cursor at the prompt" "31 7 0" "$(cursor)"
      sleep_past_key_wait 100
      tmux -S "$SOCK" send-keys -t t x
      finished || fail "the key did not end the run"
      expect_equal "exit status" 53 "$(cat "$WORK/rc")"
      expect_modes "resized at the key wait"
      expect_equal "cursor shown at the end" 1 "$(cursor | cut -d' ' -f3)"
    fi
    ;;
  resized_while_busy)
    # A run held in a long scan (a sparse user file of a terabyte, which
    # cutting to nothing ends), then one whose scan is slowed under strace:
    # resized while busy, the screen drawn anew each time, and right when
    # the run ends.
    rm -f "$normal/USERS.DAT"
    truncate -s 1T "$normal/USERS.DAT"
    start "$normal" "$(run_kept)"
    if wait_for_text "$CREDIT_LINE"; then
      # Drawn anew, the rows of 80 columns are not wrapped into rows of
      # blanks: each line of 49 characters takes one row of 50 or 60.
      resize 50x15
      expect_equal "held, 50x15: row 2" "$BANNER_LINE" "$(row 2)"
      expect_equal "held, 50x15: row 3" "$CREDIT_LINE" "$(row 3)"
      resize 40x12
      expect_equal "held, 40x12: the banner" "$BANNER_LINE" "$(shown_rows | sed -n 2p)"
      resize 100x40
      expect_equal "held, 100x40: row 2" "$BANNER_LINE" "$(row 2)"
      expect_equal "held, 100x40: row 3" "$CREDIT_LINE" "$(row 3)"
      resize 50x15
      : > "$normal/USERS.DAT"
      finished || fail "the held run did not end"
      expect_equal "held: exit status" 0 "$(cat "$WORK/rc")"
      expect_equal "held, ended on 50x15" "$(expected_rows normal)" "$(shown_rows)"
      expect_modes "held"
    fi
    if can_strace; then
      slow="$WORK/slow"
      mkdir -p "$slow"
      "$MAKE_USERS" "$slow/USERS.DAT" 40 40
      write_config "$slow/KESTRL.CFG" "" "AGES"
      start "$slow" "stty -g > '$WORK/before'; strace -f -o /dev/null -e trace=pread64 -e inject=pread64:delay_enter=100000 '$KESTRL'; status=\$?; stty -g > '$WORK/after'; (exit \$status)"
      if wait_for_text "$CREDIT_LINE"; then
        resize 60x20
        expect_equal "scanning, 60x20: row 2" "$BANNER_LINE" "$(row 2)"
        expect_equal "scanning, 60x20: row 3" "$CREDIT_LINE" "$(row 3)"
        resize 80x25
        expect_equal "scanning, 80x25: row 2" "$BANNER_LINE" "$(row 2)"
        finished || fail "the slow run did not end"
        expect_equal "slow scan: exit status" 0 "$(cat "$WORK/rc")"
        expect_equal "slow scan: row 5" "Creating Display Screen: AGES.BBS" "$(row 5)"
        expect_modes "slow scan"
      fi
    fi
    ;;
  light_theme)
    # A terminal whose default background is white: after a shrink, the
    # repaint leaves no cell of the screen in it, the tails of the rows
    # that the terminal wrapped included. The pane is shown through a
    # client of its own, attached from a second tmux whose terminal takes no
    # erase in colour (TERM=screen): the first draws every cell it shows
    # there, so the second's pane holds each cell's background.
    printf 'set -g window-style bg=white\nset -g status off\n' > "$WORK/light.conf"
    OUTER="$WORK/outer.sock"
    trap 'tmux -S "$OUTER" kill-server 2>/dev/null; tmux -S "$SOCK" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
    for board in scrolls missing; do
      PANE_CONFIG="$WORK/light.conf" start "$WORK/$board" "$(run_kept)"
      wait_for_text "Hit any key" || continue
      tmux -S "$OUTER" kill-server 2>/dev/null
      tmux -u -S "$OUTER" -f /dev/null new-session -d -s o -x 80 -y 25 \
        "unset TMUX; TERM=screen tmux -u -S '$SOCK' attach -t t; exec sleep 3600"
      sleep 0.5
      for size in 60x20 40x12 79x25; do
        tmux -S "$OUTER" resize-window -t o -x "${size%x*}" -y "${size#*x}"
        sleep 0.5
        expect_equal "$board at $size: the inner pane's size" "$size" "$(size)"
        backgrounds=$(tmux -S "$OUTER" capture-pane -p -e -N | perl "$HERE/pane_colours.pl" | cut -f2)
        expect_equal "$board at $size: every cell black" \
          "$(for _ in $(seq "${size#*x}"); do repeat k "${size%x*}"; echo; done)" "$backgrounds"
      done
      tmux -S "$OUTER" kill-server 2>/dev/null
      sleep_past_key_wait 100
      tmux -S "$SOCK" send-keys -t t x
      finished || fail "$board: the key did not end the run"
      expect_modes "$board on a light terminal"
    done
    ;;
  check_width)
    # --check's preview: at 60 columns no row wraps and one line names the
    # width; at 80 and 100 the rows lose their trailing blanks only.
    title=$(printf 'T%.0s' $(seq 70))
    write_config "$normal/KESTRL.CFG" "" "AGES" "$title"
    for columns in 60 80 100; do
      start "$normal" "'$KESTRL' --check" 60 "$columns"
      finished || { fail "--check at $columns did not end"; continue; }
      tmux -S "$SOCK" capture-pane -p -S - > "$WORK/pane"
      tmux -S "$SOCK" capture-pane -p -J -S - > "$WORK/joined"
      tmux -S "$SOCK" capture-pane -p -e -S - > "$WORK/coloured"
      heading=$(grep -n "callers will see it:" "$WORK/pane" | cut -d: -f1)
      [ -n "$heading" ] || { fail "$columns: no preview"; continue; }
      notes=$(grep -c "callers see 80 columns; this terminal has $columns" "$WORK/pane")
      if [ "$columns" -lt 80 ]; then
        expect_equal "$columns: one line names the width" 1 "$notes"
        expect_equal "$columns: no row wrapped" "$(sed -n '/callers will see it:/,/arnings/p' "$WORK/pane" | wc -l)" \
          "$(sed -n '/callers will see it:/,/arnings/p' "$WORK/joined" | wc -l)"
        grep -qF "$(printf 'T%.0s' $(seq 58))…" "$WORK/pane" || fail "$columns: the title row not cut and marked"
      else
        expect_equal "$columns: no line about the width" 0 "$notes"
        grep -qxF " $title" "$WORK/pane" || fail "$columns: the title row not whole"
      fi
      # The colours of the preview's rows hold no blanks painted after the
      # last glyph: a row ends in its reset.
      sed -n "$((heading + 2)),\$p" "$WORK/coloured" | grep -q ' \x1b\[0m$' &&
        fail "$columns: a row ends in trailing blanks"
    done
    # Redirected, the preview is as it was: every row of 80 columns.
    (cd "$normal" && "$KESTRL" --check > "$WORK/redirected" < /dev/null)
    preview=$(sed -n '/callers will see it:/,$p' "$WORK/redirected" | sed -n '3,19p')
    expect_equal "redirected: 17 rows of 80 columns" "17 80" \
      "$(echo "$preview" | perl -CSD -ne 'chomp; $n++; $bad = 1 if length != 80; END { print $n, $bad ? " not" : " 80" }')"
    ;;
  *) unknown_case ;;
esac
finish
