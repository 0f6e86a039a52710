#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "user_bases/board_dates.h"

namespace kestrl::user_bases {

// One user as a reader found it in the user base. The texts live until the
// sink has taken it.
struct FoundUser {
  std::int64_t record = 0;  // the user's number, from 1
  BirthReading birth;
  bool deleted = false;
  // The account's state where the board keeps one besides deleted
  // ("inactive", "locked" …): counted all the same, and shown. Empty for
  // the plain, active account.
  std::string_view state;
  // The names by which --leave-out=name: finds the user (alias, real
  // name), empty where the format has fewer; the raw bytes as stored.
  std::array<std::string_view, 2> names;
  // The security level, where the format has one that kestrl reads.
  std::optional<std::int64_t> level;
  // The birth date's bytes as stored, for the check's examples.
  std::string_view stored;
};

// Takes the users of a user base, in the base's order.
class UserSink {
 public:
  virtual ~UserSink() = default;
  virtual void take(const FoundUser& user) = 0;
};

}  // namespace kestrl::user_bases
