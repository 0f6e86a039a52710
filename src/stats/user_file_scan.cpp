#include "stats/user_file_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "files/file_facility.h"
#include "stats/age_buckets.h"
#include "text/text.h"

namespace kestrl::stats {

static_assert(kBirthDateOffset + AgeBuckets::kBirthDateWidth <= kRecordLength,
              "the birth date lies within the record");

UserFileScan scanUserFile(files::FileFacility& files, const text::Text& userDir,
                          AgeBuckets& buckets, const RecordList& leftOut, BetweenRecords* between) {
  files.open(join(userDir, "USERS.DAT"), files::kFileNumber, files::FileMode::Records,
             kRecordLength);
  UserFileScan scan;
  scan.length = files.fileLength(files::kFileNumber);
  // A trailing part shorter than a record is not a record.
  const std::int64_t recordCount = scan.length / kRecordLength;

  // Counting a user takes the same room each time and gives it back, and
  // nothing else takes any during the scan: the room is taken once, when
  // the first record has been read, with the same outcome. A record that is
  // no longer there (the file shrank during the scan) ends it: only users
  // whose records were read are counted.
  {
    std::optional<text::TextRoom> room;
    std::array<std::byte, kRecordLength> record;
    auto count = [&buckets](std::span<const std::byte> read) {
      buckets.countOneUserInRoom(read.subspan<kBirthDateOffset, AgeBuckets::kBirthDateWidth>());
    };
    auto takeRoom = [&room] {
      if (!room) room.emplace(AgeBuckets::kTextsOfOneUser);
    };
    // The records between the left-out ones are read a stretch at a time,
    // so that leaving some out costs nothing per record; nor does a scan
    // that is given nothing to call between its records.
    auto stretch = [&](std::int64_t first, std::int64_t last) {
      if (last < first) return true;
      const std::int64_t visited =
          between == nullptr
              ? files.forEachRecord(files::kFileNumber, first, last, record, count, takeRoom)
              : files.forEachRecord(
                    files::kFileNumber, first, last, record,
                    [&count, between](std::span<const std::byte> read) {
                      count(read);
                      between->afterRecord();
                    },
                    takeRoom);
      scan.records = first - 1 + visited;
      return visited == last - first + 1;
    };
    std::int64_t next = 1;
    bool whole = true;
    for (const RecordRange& range : leftOut.ranges()) {
      if (range.first > recordCount) break;
      whole = stretch(next, range.first - 1);
      if (!whole) break;
      next = std::min(range.last, recordCount) + 1;
      scan.records = next - 1;
    }
    if (whole) stretch(next, recordCount);
  }
  scan.leftOut = leftOut.countUpTo(scan.records);
  files.close(files::kFileNumber);
  return scan;
}

}  // namespace kestrl::stats
