# Two package builds give the same bytes: the package of build/package is
# built again from the same sources in another directory beside it, and the
# two are compared (the time stamps come from the changelog, no path of the
# build lies in what is built). Beside it, on the same file system: CPack
# counts the directories' own sizes into Installed-Size, and those differ
# between file systems (4 KiB each on ext4, less on tmpfs).
#   reproducible.sh SOURCE_DIR DEB
SOURCE=$(realpath "$1")
DEB=$(realpath "$2")
source "$(dirname "$0")/../e2e/common.sh"

again="$(dirname "$(dirname "$DEB")")-again"
rm -rf "$again"
trap 'rm -rf "$WORK" "$again"' EXIT
(cd "$SOURCE" && cmake --preset package -B "$again" > "$WORK/log" 2>&1 &&
   cmake --build "$again" >> "$WORK/log" 2>&1 && cd "$again" && cpack >> "$WORK/log" 2>&1) ||
  { fail "the second build: $(tail -5 "$WORK/log")"; finish; }
second="$again/packages/$(basename "$DEB")"
if ! cmp -s "$DEB" "$second"; then
  fail "the two packages differ"
  # Where: the members of the two, then the files of their data.
  for side in first second; do
    mkdir -p "$WORK/$side/members" "$WORK/$side/files"
    deb=$DEB
    [ "$side" = second ] && deb=$second
    (cd "$WORK/$side/members" && ar x "$deb")
    dpkg-deb -x "$deb" "$WORK/$side/files"
    dpkg-deb -c "$deb" > "$WORK/$side/listing"
  done
  for member in "$WORK/first/members"/*; do
    cmp -s "$member" "$WORK/second/members/$(basename "$member")" || echo "differs: $(basename "$member")"
  done
  diff "$WORK/first/listing" "$WORK/second/listing" | head -10
  diff -r "$WORK/first/files" "$WORK/second/files" | head -10
  command -v diffoscope >/dev/null && diffoscope "$DEB" "$second" | head -40
fi
finish
