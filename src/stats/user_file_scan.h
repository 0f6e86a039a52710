#pragma once

#include <cstddef>
#include <cstdint>

#include "stats/record_list.h"

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::stats {

class AgeBuckets;

// The user file's records: their length, and where in each the birth date
// field lies (AgeBuckets::kBirthDateWidth bytes).
inline constexpr std::int16_t kRecordLength = 256;
inline constexpr std::size_t kBirthDateOffset = 91;

// What a scan found in the user file.
struct UserFileScan {
  std::int64_t length = 0;   // the file's length in bytes when it was opened
  std::int64_t records = 0;  // the records gone through, counted or left out
  std::int64_t leftOut = 0;  // of them, those left out and not counted
};

// What a scan lets in between two of its records, so that it need not wait
// for the scan's end (a console drawn anew for a resized terminal).
class BetweenRecords {
 public:
  virtual ~BetweenRecords() = default;
  // Called after each record that is counted; what it throws ends the scan.
  virtual void afterRecord() = 0;
};

// Counts every whole record (kRecordLength bytes) of `userDir` + "USERS.DAT" in the age
// buckets, by its birth date at kBirthDateOffset, but for the records `leftOut`
// names, which are not read; `between`, when given, is called after each
// record counted. A missing user file is created empty and counts no one.
// Failures are those of the file facility.
UserFileScan scanUserFile(files::FileFacility& files, const text::Text& userDir,
                          AgeBuckets& buckets, const RecordList& leftOut = {},
                          BetweenRecords* between = nullptr);

}  // namespace kestrl::stats
