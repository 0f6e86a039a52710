/*
 * Checks how an account is found in the texts of a passwd file and a group file, given as strings
 * so that no real system file is read. The uid selects the first usable entry, whose name then
 * selects the groups that list it as a member. The result holds the name, primary group, home and
 * group list, or nothing when no entry fits. Malformed lines are passed over and the search goes
 * on.
 */
#include "linux_board/account_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrl::linux {
namespace {

using namespace std::string_literals;

// High enough that the limit cuts no list in the main table; the limit has its own test.
constexpr std::size_t kManyGroups = 65536;

const std::string kUsers =
    "root:x:0:0:root:/root:/bin/bash\n"
    "bbs:x:1000:1000:The board:/srv/board:/bin/sh\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n";
// The group bbs lists no members: the 1000 in the account's groups comes from its passwd entry,
// not from here.
const std::string kGroups =
    "root:x:0:\n"
    "bbs:x:1000:\n"
    "dialout:x:20:bbs\n"
    "staff:x:50:alice,bbs,carol\n"
    "nogroup:x:65534:\n";

TEST(AccountFiles, FindsTheAccountAndItsGroups) {
  struct Case {
    std::string name;
    std::string users;
    std::string groups;
    uid_t uid;
    std::optional<Account> account;
  };
  // The primary group comes first, then the others in file order, without repeats. A uid must be
  // all digits, though leading zeros pass: 01000 is 1000. The number 4294968296 is 2^32 + 1000 and
  // would match uid 1000 if it were cut to 32 bits. A line needs seven fields, and further colons
  // belong to the shell. Since a carriage return stays, "bbs\r" is not the member bbs, but
  // "bbs,x\r" does list it.
  const std::vector<Case> cases = {
      {"groups that list the user, in order", kUsers, kGroups, 1000,
       Account{"bbs", 1000, "/srv/board", {1000, 20, 50}}},
      {"no group lists the user", kUsers, kGroups, 65534,
       Account{"nobody", 65534, "/nonexistent", {65534}}},
      {"root", kUsers, kGroups, 0, Account{"root", 0, "/root", {0}}},
      {"no entry for the uid", kUsers, kGroups, 4242, std::nullopt},
      {"empty files", "", "", 0, std::nullopt},
      {"the first of two entries with the uid",
       "first:x:7:70::/:/bin/sh\nsecond:x:7:71::/:/bin/sh\n", "g:x:5:second\nh:x:6:first\n", 7,
       Account{"first", 70, "/", {70, 6}}},
      {"no newline at the end", "bbs:x:1000:1000::/:/bin/sh", "staff:x:50:bbs", 1000,
       Account{"bbs", 1000, "/", {1000, 50}}},
      {"comments, empty lines and compat entries skipped",
       "# bbs:x:1000:1:::\n\n+bbs:x:1000:2:::\n-bbs:x:1000:3:::\n+\nbbs:x:1000:4::/:/bin/sh\n",
       "#staff:x:50:bbs\n\n+dialout:x:20:bbs\n-audio:x:29:bbs\n+:::\nvideo:x:44:bbs\n", 1000,
       Account{"bbs", 4, "/", {4, 44}}},
      {"a primary group that a group also lists, once", kUsers,
       "bbs:x:1000:bbs\nstaff:x:50:bbs\nstaff2:x:50:bbs\n", 1000,
       Account{"bbs", 1000, "/srv/board", {1000, 50}}},
      {"too few fields", "bbs:x:1000:1000::/\nbbs:x:1000\n", kGroups, 1000, std::nullopt},
      {"colons in the shell field", "bbs:x:1000:1000::/:/bin/sh:more\n", "", 1000,
       Account{"bbs", 1000, "/", {1000}}},
      {"an empty name", ":x:1000:1000::/:/bin/sh\n", "", 1000, std::nullopt},
      {"uids that are no numbers",
       "a:x::1::/:/bin/sh\nb:x:10x0:1::/:/bin/sh\nc:x: 1000:1::/:/bin/sh\n"
       "d:x:+1000:1::/:/bin/sh\ne:x:-1:1::/:/bin/sh\nf:x:01000:9::/:/bin/sh\n",
       "", 1000, Account{"f", 9, "/", {9}}},
      {"a uid past 32 bits", "big:x:4294968296:1::/:/bin/sh\n", "", 1000, std::nullopt},
      {"the uid that means none", "none:x:4294967295:1::/:/bin/sh\n", "", 4294967295U,
       std::nullopt},
      {"the largest uid", "top:x:4294967294:1::/:/bin/sh\n", "", 4294967294U,
       Account{"top", 1, "/", {1}}},
      {"a gid that is no number", "bbs:x:1000:abc::/:/bin/sh\nbbs:x:1000:5::/:/bin/sh\n", "", 1000,
       Account{"bbs", 5, "/", {5}}},
      {"malformed group lines skipped", kUsers,
       "short:x:bbs\nnogid:x::bbs\nbadgid:x:1a:bbs\n:x:60:bbs\nok:x:61:bbs\n", 1000,
       Account{"bbs", 1000, "/srv/board", {1000, 61}}},
      {"members named exactly", kUsers,
       "a:x:60:bbsx,xbbs,BBS, bbs\nb:x:61:,,bbs,\nc:x:62:\nd:x:63:bbs\r\ne:x:64:bb\n", 1000,
       Account{"bbs", 1000, "/srv/board", {1000, 61}}},
      {"a carriage return stays in the line", "bbs:x:1000:1000::/:/bin/sh\r\n",
       "staff:x:50:bbs\r\nwheel:x:10:bbs,x\r\n", 1000, Account{"bbs", 1000, "/", {1000, 10}}},
      {"the home as the sixth field gives it, blanks and all",
       "bbs:x:1000:1000:Board:/home/the board:/bin/sh\n", "", 1000,
       Account{"bbs", 1000, "/home/the board", {1000}}},
      {"an empty home", "bbs:x:1000:1000:::/bin/sh", "", 1000, Account{"bbs", 1000, "", {1000}}},
      {"a NUL byte in a line", "b\0s:x:1000:1000::/:/bin/sh\nbbs:x:1000:2::/:/bin/sh\n"s,
       "g\0:x:60:bbs\nh:x:61:bbs\n"s, 1000, Account{"bbs", 2, "/", {2, 61}}},
  };
  for (const Case& c : cases) {
    // Accounts are compared whole, so the order of the groups matters as well.
    EXPECT_EQ(accountIn(c.users, c.groups, c.uid, kManyGroups), c.account) << c.name;
  }
}

// The limit counts the primary group, so 3 leaves room for two more: 1000, 1, 2. The primary group
// is kept even at limit 0, and a limit above the five groups found changes nothing.
TEST(AccountFiles, GroupsStopAtTheLimit) {
  const std::string groups = "a:x:1:bbs\nb:x:2:bbs\nc:x:3:bbs\nd:x:4:bbs\n";
  struct Case {
    std::size_t limit;
    std::vector<gid_t> groups;
  };
  const std::vector<Case> cases = {
      {0, {1000}}, {1, {1000}}, {3, {1000, 1, 2}}, {5, {1000, 1, 2, 3, 4}}, {9, {1000, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const std::optional<Account> account = accountIn(kUsers, groups, 1000, c.limit);
    // Ends the test here if no account was found, before the optional is dereferenced.
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->groups, c.groups) << "limit " << c.limit;
  }
}

}  // namespace
}  // namespace kestrl::linux
