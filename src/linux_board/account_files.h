#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::linux {

// A user's account as the system's account files give it.
struct Account {
  std::string name;
  gid_t group = 0;
  std::string home;  // its home directory, the passwd entry's sixth field
  // The primary group first, then each group that lists the user, in the
  // order of the group file, none twice.
  std::vector<gid_t> groups;

  bool operator==(const Account&) const = default;
};

// The account of `uid` from the texts of a passwd file and a group file: the
// first passwd entry with that uid, its name, group and home, and as its groups the
// group and every group whose member list names it, at most `maxGroups`
// (at least the primary one). Lines are split at "\n" only (a "\r" stays a
// part of the line); empty lines, comments ("#"), the "+" and "-" entries of
// older systems and malformed lines (too few fields, an empty name, an id
// that is not a decimal number below 2^32 - 1, a NUL byte) are skipped.
// None when no entry has that uid.
std::optional<Account> accountIn(std::string_view passwd, std::string_view group, uid_t uid,
                                 std::size_t maxGroups);

}  // namespace kestrl::linux
