#include "stats/user_file_scan.h"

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
                          AgeBuckets& buckets) {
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
    scan.records = files.forEachRecord(
        files::kFileNumber, 1, recordCount, record,
        [&buckets](std::span<const std::byte> read) {
          buckets.countOneUserInRoom(read.subspan<kBirthDateOffset, AgeBuckets::kBirthDateWidth>());
        },
        [&room] { room.emplace(AgeBuckets::kTextsOfOneUser); });
  }
  files.close(files::kFileNumber);
  return scan;
}

}  // namespace kestrl::stats
