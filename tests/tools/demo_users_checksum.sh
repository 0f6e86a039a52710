# The demo generator gives the same user file on every compiler and machine:
# its output's checksums, recorded once.
#   demo_users_checksum.sh MAKE_DEMO_USERS
MAKE_USERS=$(realpath "$1")
source "$(dirname "$0")/../e2e/common.sh"
needs_tools sha256sum

# RECORDS SEED CHECKSUM
while read -r records seed expected; do
  "$MAKE_USERS" "$WORK/USERS.DAT" "$records" "$seed" || fail "$records records, seed $seed: failed"
  expect_equal "$records records, seed $seed" "$expected" "$(sha256sum < "$WORK/USERS.DAT" | cut -d' ' -f1)"
done <<'SUMS'
3000 1993 c2cb91f94a8d88623455bbb9bf1c0a8235909ef076ed1aafa901640ba552e820
500 7 6dfd620ab0494eab54097c0e000a25ec621c53efe5cbbe07d20a0823b4535ebc
SUMS
finish
