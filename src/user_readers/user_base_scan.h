#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stats/calendar_age.h"
#include "stats/record_list.h"
#include "user_bases/found_user.h"
#include "user_bases/user_base_kind.h"

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::host {
class Database;
}  // namespace kestrl::host

namespace kestrl::stats {
class AgeBuckets;
class BetweenRecords;
}  // namespace kestrl::stats

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::user_readers {

using user_bases::BirthReading;
using user_bases::DateOrder;
using user_bases::FoundUser;
using user_bases::Kind;
using user_bases::LayoutFormat;
using user_bases::UserBaseChoice;
using user_bases::UserSink;

// Who is not counted: records by number (every kind), users by name and
// from a security level up (where the kind has them).
struct LeaveOut {
  stats::RecordList records;
  std::vector<std::string> names;       // compared regardless of case
  std::optional<std::int64_t> level;    // this level and above
};

// A date read by a rule a sysop may not expect, for the check.
struct AmbiguousDate {
  std::int64_t record = 0;
  std::string stored;
  stats::CalendarDate readAs;
};

// What a scan of a user base found.
struct UserBaseScan {
  Kind kind = Kind::Default;
  std::string hostPath;         // the file read
  std::int64_t length = 0;      // its length in bytes (0 for a database)
  std::int64_t records = 0;     // the users read, counted or not
  std::int64_t leftOut = 0;     // of them, left out by --leave-out
  std::int64_t deleted = 0;     // of them, marked deleted: not counted
  std::int64_t unreadable = 0;  // of them, with no birth date that reads: in no group
  std::int64_t ambiguous = 0;   // of the counted, with an ambiguous date
  std::vector<AmbiguousDate> ambiguousExamples;  // the first five of them
  // The counted users in each account state besides active, as the base names them.
  std::vector<std::pair<std::string, std::int64_t>> states;
};

// A birth more than this many years before the run's date is out of range.
inline constexpr int kOldestAge = 150;

// Reads the user base `choice` names (a kind other than Default) and counts
// its users in `buckets` by the calendar age of their birth dates on the
// run's date `runDate` ("mm-dd-yyyy"): deleted users apart, users without
// a date that reads in the unreadable count, those `leaveOut` names in
// neither. The file is `choice.path` (an absolute host path) or, without
// one, the kind's usual name in `userDir` by the board's name rules; it is
// read through `files` (ReadBlocks, never created), or through `database`
// for a database, which is RunError 2 where there is none. Failures are
// RunErrors: those of the file facility and the database, and 54/63 for a
// file that does not read as its kind. `between`, when given, is called
// after each user counted.
UserBaseScan scanUserBase(files::FileFacility& files, host::Database* database,
                          const UserBaseChoice& choice, const text::Text& userDir,
                          std::string_view runDate, stats::AgeBuckets& buckets,
                          const LeaveOut& leaveOut, stats::BetweenRecords* between = nullptr);

// Reads the user base as scanUserBase does, handing each user to `sink`
// instead of counting; fills in the scan's kind, path and length.
void readUserBase(files::FileFacility& files, host::Database* database,
                  const UserBaseChoice& choice, const text::Text& userDir,
                  const stats::CalendarDate& today, UserSink& sink, UserBaseScan& scan);

// The age a reader's user is counted at on `today`: none when the user has
// no birth date that reads, or one after today or more than kOldestAge
// years before it.
std::optional<int> countedAge(const FoundUser& user, const stats::CalendarDate& today);

}  // namespace kestrl::user_readers
