#pragma once

#include <cstdint>
#include <string>

#include "stats/calendar_age.h"
#include "user_bases/found_user.h"

namespace kestrl::host {
class Database;
}  // namespace kestrl::host

namespace kestrl::user_readers {

using user_bases::BirthReading;
using user_bases::DateOrder;
using user_bases::FoundUser;
using user_bases::Kind;
using user_bases::LayoutFormat;
using user_bases::UserBaseChoice;
using user_bases::UserSink;

// The one query of ENiGMA's user.sqlite3: each user's id, name, and its
// birthdate, account_status and real_name properties (NULL where a user
// has none), by id.
extern const std::string_view kEnigmaQuery;

// ENiGMA's account_status: 0 disabled, 1 inactive, 2 active, 3 locked.
std::string_view enigmaState(std::string_view status);

// Reads ENiGMA's database `path` (a host path) through `database` with
// kEnigmaQuery, handing each user to `sink`: the birth date as written
// (isoBirth), no deleted users (the board removes them). The host's
// failures become RunErrors as opening and reading a user file's do
// (BadData is 54); more rows than fixed_records' kMostRecords is 63. Gives
// the users read.
std::int64_t readEnigmaUsers(host::Database& database, const std::string& path,
                             UserSink& sink);

}  // namespace kestrl::user_readers
