# Runs commands in tmux panes (80x25 unless told) for the end-to-end tests, each pane on a
# server of its own; sourced after common.sh.

SOCK=""
panes=0
trap 'tmux -S "$SOCK" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

# start DIR COMMAND [ROWS [COLUMNS]]: runs COMMAND in a fresh pane; its
# status goes to $WORK/rc. The server reads $PANE_CONFIG, if set.
start() {
  rm -f "$WORK/rc"
  [ -n "$SOCK" ] && tmux -S "$SOCK" kill-server 2>/dev/null
  # A server of its own for each run: a server being killed can take a
  # new session with it.
  panes=$((panes + 1))
  SOCK="$WORK/tmux-$panes.sock"
  tmux -u -S "$SOCK" -f "${PANE_CONFIG:-/dev/null}" new-session -d -s t -x "${4:-80}" -y "${3:-25}" -c "$1" \
    "export LANG=C.UTF-8 TERM=screen; $2; echo \$? > '$WORK/rc'; tmux -S '$SOCK' wait-for -S done; exec sleep 3600"
}
finished() { timeout 20 tmux -S "$SOCK" wait-for done; }
screen_text() { tmux -S "$SOCK" capture-pane -p; }
row() { screen_text | sed -n "${1}p"; }
colours() { tmux -S "$SOCK" capture-pane -p -e -N | perl "$HERE/pane_colours.pl" | sed -n "${1}p"; }
cursor() { tmux -S "$SOCK" display-message -p '#{cursor_x} #{cursor_y} #{cursor_flag}'; }
wait_for_text() {
  for _ in $(seq 100); do
    screen_text | grep -qF "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
  return 1
}
repeat() { printf "%${2}s" "" | tr ' ' "$1"; }
