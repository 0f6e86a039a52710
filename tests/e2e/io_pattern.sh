# The I/O pattern of a whole run, seen by strace: one positioned read of
# exactly one record per record, no writes to the user file (opened for
# reading only), one read per 512 bytes of KESTRL.CFG, one write per full 512
# bytes of the new display file and one at its close, which is then renamed
# over AGES.BBS. Each file is opened by its name in its directory, held open.
KESTRL=$(realpath "$1")
MAKE_USERS=$(realpath "$2")
source "$(dirname "$0")/common.sh"
needs_strace

board="$WORK/board"
mkdir -p "$board"
"$MAKE_USERS" "$board/USERS.DAT" 3000
# 1300 bytes of configuration: three blocks.
{
  printf '%0400d\r\n%0400d\r\n\r\nAGES\r\n' 0 0
  printf '%0471d\r\nFooter\r\nTitle\r\n' 0
} > "$board/KESTRL.CFG"
expect_equal "configuration size" 1300 "$(stat -c %s "$board/KESTRL.CFG")"

(cd "$board" && strace -f -s 64 \
   -e trace=openat,open,read,pread64,write,close,ftruncate,lseek,linkat,renameat,renameat2 \
   -o "$WORK/trace" "$KESTRL" > /dev/null < /dev/null)
expect_equal "exit status" 0 "$?"
display_size=$(stat -c %s "$board/AGES.BBS")

# For each file: the reads, record reads and writes made on its descriptor
# while it was open, as "name kind size offset" lines; the new, unnamed
# display file counts as AGES.BBS.
perl -ne '
  s/^\d+\s+//;
  if (/^open(?:at)?\(.*O_TMPFILE.*\)\s*=\s*(\d+)/) { $open{$1} = "AGES.BBS"; next }
  if (/^open(?:at)?\(.*"([^"]*)".*\)\s*=\s*(\d+)/) { $open{$2} = $1; next }
  if (/^close\((\d+)\)/) { delete $open{$1}; next }
  if (/^(read|pread64|write)\((\d+),.*?,\s*(\d+)(?:,\s*(\d+))?\)\s*=\s*(-?\d+)/ && exists $open{$2}) {
    my ($kind, $size, $offset, $result) = ($1, $3, $4 // "-", $5);
    (my $name = $open{$2}) =~ s{.*/}{};
    print "$name $kind $size $offset $result\n";
  }' "$WORK/trace" > "$WORK/calls"

records=$(grep -c '^USERS.DAT pread64 256 ' "$WORK/calls")
expect_equal "record reads" 3000 "$records"
out_of_order=$(awk '$1 == "USERS.DAT" && $2 == "pread64" { if ($4 != 256 * n++) bad++ } END { print bad + 0 }' "$WORK/calls")
expect_equal "record reads out of order" 0 "$out_of_order"
expect_equal "other calls on the user file" 0 "$(grep '^USERS.DAT' "$WORK/calls" | grep -vc ' pread64 256 ')"
expect_equal "the user file opened for reading only" 1 \
  "$(grep -cE '^[0-9]+ +openat\([0-9]+, "USERS\.DAT", O_RDONLY\|O_NOCTTY\|O_NONBLOCK\|O_NOFOLLOW\|O_CLOEXEC\)' "$WORK/trace")"
expect_equal "renames over the display file" 1 \
  "$(grep -cE '^[0-9]+ +renameat2?\(.*"AGES\.BBS\.kestrl-[A-Z0-9]{6}", [0-9]+, "AGES\.BBS".*= 0' "$WORK/trace")"
expect_equal "reads of the configuration" "read 512 read 512 read 512" \
  "$(awk '$1 == "KESTRL.CFG" {printf "%s%s %s", sep, $2, $3; sep=" "}' "$WORK/calls")"
full=$((display_size / 512))
rest=$((display_size % 512))
expected_writes=$( (for _ in $(seq $full); do echo "write 512 512"; done; echo "write $rest $rest") | paste -sd' ')
actual_writes=$(awk '$1 == "AGES.BBS" && $2 == "write" {printf "%s%s %s %s", sep, $2, $3, $5; sep=" "}' "$WORK/calls")
expect_equal "writes of the display file" "$expected_writes" "$actual_writes"

finish
