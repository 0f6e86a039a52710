#include "stats/user_file_scan.h"

#include <array>
#include <cstdint>

#include "files/file_facility.h"
#include "stats/age_buckets.h"
#include "text/text.h"

namespace kestrl::stats {

namespace {

constexpr std::int16_t kRecordLength = 256;
constexpr std::size_t kBirthDateOffset = 91;

}  // namespace

UserFileScan scanUserFile(files::FileFacility& files, const text::Text& userDir,
                          AgeBuckets& buckets) {
  files.open(join(userDir, "USERS.DAT"), files::kFileNumber, files::FileMode::Records,
             kRecordLength);
  UserFileScan scan;
  scan.length = files.fileLength(files::kFileNumber);
  // A trailing part shorter than a record is not a record.
  const std::int64_t recordCount = scan.length / kRecordLength;

  std::array<std::byte, kRecordLength> record;
  const auto birthDate = std::span(record).subspan<kBirthDateOffset, AgeBuckets::kBirthDateWidth>();
  // A record that is no longer there (the file shrank during the scan) ends
  // it: only users whose records were read are counted.
  if (recordCount >= 1 && files.readRecord(files::kFileNumber, 1, record) != 0) {
    // Counting a user takes the same room each time and gives it back, and
    // nothing else takes any during the scan: the room is taken once, when
    // the first record has been read, with the same outcome.
    const text::TextRoom room = AgeBuckets::roomForOneUser();
    buckets.countOneUserInRoom(birthDate);
    scan.records = 1 + files.forEachRecord(
                           files::kFileNumber, 2, recordCount, record,
                           [&buckets](std::span<const std::byte> read) {
                             buckets.countOneUserInRoom(
                                 read.subspan<kBirthDateOffset, AgeBuckets::kBirthDateWidth>());
                           });
  }
  files.close(files::kFileNumber);
  return scan;
}

}  // namespace kestrl::stats
