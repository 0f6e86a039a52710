# The Windows ZIP: made twice, the same bytes; README.txt first, about
# Windows from its first screen; every text ASCII (or UTF-8 with a BOM) with
# CR LF line ends; unzipped with -o into a board's directory, the board's own
# KESTRL.CFG stays as it was.
#   zip_check.sh BUILD_DIR
BUILD=$(realpath "$1")
source "$(dirname "$0")/../e2e/common.sh"

for side in first second; do
  (cd "$BUILD" && cpack -B "$WORK/$side" > "$WORK/$side.log" 2>&1) ||
    { fail "cpack ($side): $(tail -3 "$WORK/$side.log")"; finish; }
done
zip=$(ls "$WORK"/first/*.zip)
cmp -s "$zip" "$WORK/second/$(basename "$zip")" || fail "two builds of the ZIP differ"

labels=$(cd "$(dirname "$0")/../../share" && ls labels/*.txt | LC_ALL=C sort | tr '\n' ' ')
expect_equal "members" \
  "README.txt kestrl.exe kestrl.txt LICENSE.txt example/KESTRL.CFG templates/DEFAULT.BBS $labels" \
  "$(unzip -Z1 "$zip" | tr '\n' ' ')"
mkdir -p "$WORK/texts"
(cd "$WORK/texts" && unzip -q "$zip")
for text in README.txt kestrl.txt LICENSE.txt example/KESTRL.CFG $labels; do
  file="$WORK/texts/$text"
  if LC_ALL=C grep -q $'[\x80-\xff]' "$file" && [ "$(head -c 3 "$file")" != $'\xef\xbb\xbf' ]; then
    fail "$text: not ASCII, and no BOM"
  fi
  [ "$(tr -d '\r' < "$file" | wc -l)" = "$(grep -c $'\r$' "$file")" ] || fail "$text: a line without CR LF"
done
head -25 "$WORK/texts/README.txt" > "$WORK/first-screen"
grep -q "Windows" "$WORK/first-screen" || fail "README.txt's first screen does not speak of Windows"
grep -qiE "apt|cron|/srv|systemd" "$WORK/first-screen" && fail "README.txt's first screen speaks of Linux"
# The manual for Windows names none of Linux's ways of running it.
for linux in cron /srv nohup 'sed -i' systemd journal 'kestrl(1)'; do
  grep -qF "$linux" "$WORK/texts/kestrl.txt" &&
    fail "kestrl.txt: $(grep -F "$linux" "$WORK/texts/kestrl.txt" | head -1)"
done

cmp -s "$WORK/texts/templates/DEFAULT.BBS" "$(dirname "$0")/../../share/templates/DEFAULT.BBS" ||
  fail "templates/DEFAULT.BBS is not the default template as it ships"
mkdir -p "$WORK/board"
printf 'the board\r\n' > "$WORK/board/KESTRL.CFG"
(cd "$WORK/board" && unzip -q -o "$zip")
expect_equal "the board's KESTRL.CFG after unzip -o" $'the board\r' "$(cat "$WORK/board/KESTRL.CFG")"
finish
