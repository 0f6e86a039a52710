#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stats/calendar_age.h"
#include "user_bases/found_user.h"
#include "user_bases/user_base_kind.h"

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::user_readers {

using user_bases::BirthReading;
using user_bases::DateOrder;
using user_bases::FoundUser;
using user_bases::Kind;
using user_bases::LayoutFormat;
using user_bases::UserBaseChoice;
using user_bases::UserSink;

// Synchronet's user.tab: one line per user (1000 bytes with its LF as the
// board writes it), fields separated by TAB; the user number is the line's.
inline constexpr std::size_t kLongestUserTabLine = 64 * 1024;

// Reads one line of user.tab (without its LF) as user `number`: field 2 the
// alias, 3 the name, 13 the birth date (synchronetBirth), 17 the misc flags
// in hex (DELETED 0x01, INACTIVE 0x40). Gives false for a line of fewer
// than 17 fields, which is no user.tab line.
bool readUserTabLine(std::string_view line, std::int64_t number, DateOrder order,
                     const stats::CalendarDate& today, FoundUser& user);

// Reads the open ReadBlocks file `fileNumber` of `files` as user.tab, in
// blocks, handing each user to `sink`. A line longer than
// kLongestUserTabLine or of too few fields is RunError 54, more lines than
// fixed_records' kMostRecords RunError 63; memory stays within a block and
// one line. Gives the lines read.
std::int64_t readUserTab(files::FileFacility& files, std::int16_t fileNumber, DateOrder order,
                         const stats::CalendarDate& today, UserSink& sink);

}  // namespace kestrl::user_readers
