#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

// How a record of fixed length holds its users: the length, the first
// record that is a user, the birth date, the deleted flag, the names.
struct RecordLayout {
  std::int32_t length = 0;
  std::int32_t firstUser = 0;  // the records before it are no users (WWIV's record 0)
  Kind kind = Kind::Layout;
  LayoutFormat format = LayoutFormat::MonthDayYear;  // for Kind::Layout
  std::int32_t birthOffset = 0;
};

// The layout of a kind of fixed records (Mystic, WWIV, Renegade, Telegard,
// Maximus, RemoteAccess, or the sysop's `layout:`).
RecordLayout recordLayoutOf(const UserBaseChoice& choice);

// Reads one record of `layout` (layout.length bytes) as a user, with its
// record number; the dates read as the board reads them on `today`.
FoundUser readRecord(const RecordLayout& layout, std::span<const std::byte> record,
                     std::int64_t number, const stats::CalendarDate& today);

// The most records a user base may hold: a board numbers its users in 32
// bits.
inline constexpr std::int64_t kMostRecords = 2147483647;

// Reads the open ReadBlocks file `fileNumber` of `files`, `length` bytes
// long, as records of `layout`, many to a block, handing each user to
// `sink`. A length that is no whole number of records is RunError 54, more
// than kMostRecords records RunError 63, both before anything is read; a
// file that ends early (it shrank) ends the reading. Gives the records read.
std::int64_t readFixedRecords(files::FileFacility& files, std::int16_t fileNumber,
                              std::int64_t length, const RecordLayout& layout,
                              const stats::CalendarDate& today, UserSink& sink);

}  // namespace kestrl::user_readers
