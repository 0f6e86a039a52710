# kestrl --check and the run on the same real broken boards, as root and as
# an unprivileged user, with and without forms: the check's exit number is
# the run's (or 1, warnings only, where the run succeeds), except where only
# writing can tell (listed in EXCEPTIONS with the reason).
#   check_agrees.sh KESTRL MAKE_USERS
KESTRL=$(realpath "$1")
MAKE_USERS=$(realpath "$2")
source "$(dirname "$0")/common.sh"
needs_root
needs_tools setpriv
NOBODY=65534
chmod 755 "$WORK"

# What only writing can find, by "user.board" with the reason. None of
# these boards; those it cannot foresee (a full disk or quota, an I/O error
# while writing, a file system that refuses the rename only when asked) are
# not among them.
declare -A EXCEPTIONS=()

# The forms a board's runs ask for, by its name: each form's path goes
# through what the display file's does.
declare -A FORMS=(
  [form_directory_missing]="--ans=NOWHERE/AGES.ANS"
  [form_in_proc]="--ans=/proc/AGES.ANS"
  [form_on_proc_file]="--asc=/proc/self/comm"
  [form_in_sys]="--html=/sys/AGES.HTM"
  [form_on_sys_file]="--json=/sys/kernel/mm/transparent_hugepage/enabled"
  [form_a_directory]="--ans=FORMS"
  [form_append_only]="--ans --asc=AGES.ASC"
  [form_immutable]="--json=AGES.JSN"
  [form_read_only]="--json=AGES.JSN"
)

# The boards whose check and run go on a read-only medium (in a mount
# namespace of their own): what is mounted read-only, "." for the board's
# own directory.
declare -A READ_ONLY=(
  [screen_on_read_only_medium]=.
  [screen_missing_on_read_only_medium]=.
  [users_in_read_only_sys]=/sys
)
unshare -m true 2>/dev/null || READ_ONLY=()

# make_board NAME: the board NAME, broken in its own way, in $WORK/NAME;
# 77 where this file system cannot make it.
make_board() {
  local dir="$WORK/$1"
  rm -rf "$dir" "$WORK/outside"
  mkdir -p "$dir" "$WORK/outside"
  "$MAKE_USERS" "$dir/USERS.DAT" 12 5
  write_config "$dir/KESTRL.CFG" "" AGES
  printf 'old\r\n' > "$dir/AGES.BBS"
  chmod 644 "$dir/AGES.BBS"
  case $1 in
    sound) ;;
    no_configuration) rm "$dir/KESTRL.CFG" ;;
    lf_line_ends) printf 'a\nb\n\nAGES\nH\nF\nT\n' > "$dir/KESTRL.CFG" ;;
    six_lines) printf 'a\r\nb\r\n\r\nAGES\r\nH\r\nF\r\n' > "$dir/KESTRL.CFG" ;;
    no_separator) write_config "$dir/KESTRL.CFG" 'C:\BOARD' AGES ;;
    users_directory_missing) write_config "$dir/KESTRL.CFG" 'NOWHERE\' AGES ;;
    users_missing) rm "$dir/USERS.DAT" ;;
    users_a_directory) rm "$dir/USERS.DAT"; mkdir "$dir/USERS.DAT" ;;
    users_a_pipe) rm "$dir/USERS.DAT"; mkfifo "$dir/USERS.DAT" ;;
    users_unreadable) chmod 600 "$dir/USERS.DAT" ;;
    users_dangling_foreign_link)
      rm "$dir/USERS.DAT"; ln -s "$WORK/outside/USERS" "$dir/USERS.DAT"
      chown -h 65533 "$dir/USERS.DAT"; chmod 1777 "$dir" ;;
    users_own_dangling_link)
      rm "$dir/USERS.DAT"; ln -s "$WORK/outside/USERS" "$dir/USERS.DAT" ;;
    screen_read_only) chmod 444 "$dir/AGES.BBS" ;;
    screen_missing_directory_read_only) rm "$dir/AGES.BBS" ;;
    screen_directory_missing) write_config "$dir/KESTRL.CFG" "" 'NOSUCH\AGES' ;;
    screen_a_pipe_without_reader) rm "$dir/AGES.BBS"; mkfifo "$dir/AGES.BBS"; chmod 666 "$dir/AGES.BBS" ;;
    screen_foreign_link)
      rm "$dir/AGES.BBS"; ln -s "$WORK/outside/AGES.BBS" "$dir/AGES.BBS"
      chown -h 65533 "$dir/AGES.BBS"; chmod 1777 "$dir" ;;
    screen_foreign_hard_link)
      rm "$dir/AGES.BBS"; printf 'other\r\n' > "$WORK/outside/other"
      chown 65533 "$WORK/outside/other"; chmod 666 "$WORK/outside/other"
      ln "$WORK/outside/other" "$dir/AGES.BBS" ;;
    screen_in_proc) write_config "$dir/KESTRL.CFG" "" 'C:\PROC\SELF\COMM' ;;
    screen_append_only) chattr +a "$dir/AGES.BBS" 2>/dev/null || return 77 ;;
    users_in_sys) write_config "$dir/KESTRL.CFG" 'C:\SYS\KERNEL\' AGES ;;
    users_in_read_only_sys) write_config "$dir/KESTRL.CFG" 'C:\SYS\KERNEL\' AGES ;;
    screen_on_read_only_medium | screen_missing_on_read_only_medium)
      [ -n "${READ_ONLY[$1]:-}" ] || return 77
      [ "$1" = screen_missing_on_read_only_medium ] && rm "$dir/AGES.BBS" ;;
    form_a_directory) mkdir "$dir/FORMS" ;;
    form_append_only) printf 'old\r\n' > "$dir/AGES.ASC"; chattr +a "$dir/AGES.ASC" 2>/dev/null || return 77 ;;
    form_immutable) printf 'old\r\n' > "$dir/AGES.JSN"; chattr +i "$dir/AGES.JSN" 2>/dev/null || return 77 ;;
    form_read_only) printf 'old\r\n' > "$dir/AGES.JSN"; chmod 444 "$dir/AGES.JSN" ;;
    configuration_a_device) rm "$dir/KESTRL.CFG"; ln -s /dev/zero "$dir/KESTRL.CFG" ;;
    # Zero bytes, which the line reader drops: both read it all and give
    # 62, each in little memory (under the limit below).
    configuration_sparse) rm "$dir/KESTRL.CFG"; truncate -s "$sparse_size" "$dir/KESTRL.CFG" ;;
  esac
  # A board of forms is the other user's, so that its forms are reached.
  [[ $1 == form_* ]] && chown -R "$NOBODY" "$dir" 2>/dev/null
  # Readable by the other user wherever the case does not say otherwise.
  chmod o+r "$dir/KESTRL.CFG" 2>/dev/null
  [ "$1" = users_unreadable ] || chmod o+r "$dir/USERS.DAT" 2>/dev/null
  return 0
}

# unmake_board NAME: its files may be removed again.
unmake_board() { chattr -R -a -i "$WORK/$1" 2>/dev/null; }

boards="screen_append_only users_in_sys form_directory_missing form_in_proc form_on_proc_file
        form_in_sys form_on_sys_file form_a_directory form_append_only form_immutable form_read_only
        sound no_configuration lf_line_ends six_lines no_separator users_directory_missing
        users_missing users_a_directory users_a_pipe users_unreadable users_dangling_foreign_link
        users_own_dangling_link screen_read_only screen_missing_directory_read_only
        screen_directory_missing screen_a_pipe_without_reader screen_foreign_link
        screen_foreign_hard_link screen_in_proc configuration_a_device configuration_sparse
        screen_on_read_only_medium screen_missing_on_read_only_medium users_in_read_only_sys"
# Under a limit of 64 MiB of address space, where the build can run in one
# (a sanitizer's cannot).
limited=(bash -c 'ulimit -v 65536 && exec "$@"' limited)
# Without the limit the file's size tells nothing more: a small one then
# (a sanitizer's build reads slowly).
sparse_size=64M
make_board sound
(cd "$WORK/sound" && "${limited[@]}" "$KESTRL" --check > /dev/null 2>&1 < /dev/null) ||
  { limited=(); sparse_size=1M; }
for who in root nobody; do
  as=()
  [ "$who" = nobody ] && as=(setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups)
  for name in $boards; do
    make_board "$name" || { unmake_board "$name"; echo "$who $name: cannot be made here"; continue; }
    read -r -a forms <<< "${FORMS[$name]:-}"
    ns=()
    if [ -n "${READ_ONLY[$name]:-}" ]; then
      place=${READ_ONLY[$name]}
      [ "$place" = . ] && place=$WORK/$name
      # Mounts of a private namespace reach no other.
      ns=(unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && cd "$PWD" && exec "$@"' "$place")
    fi
    (cd "$WORK/$name" && timeout 60 "${ns[@]}" "${as[@]}" "${limited[@]}" "$KESTRL" --check "${forms[@]}" > "$WORK/check.out" < /dev/null)
    check=$?
    (cd "$WORK/$name" && timeout 60 "${ns[@]}" "${as[@]}" "${limited[@]}" "$KESTRL" "${forms[@]}" > "$WORK/run.out" < /dev/null)
    run=$?
    unmake_board "$name"
    echo "$who $name: --check $check, run $run"
    [ "$check" = "$run" ] && continue
    [ "$check" = 1 ] && [ "$run" = 0 ] && continue
    [ -n "${EXCEPTIONS[$who.$name]:-}" ] && { echo "  (${EXCEPTIONS[$who.$name]})"; continue; }
    fail "$who, $name: --check gives $check, the run $run"
  done
done
finish
