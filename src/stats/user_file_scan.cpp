#include "stats/user_file_scan.h"

#include <array>
#include <cstdint>

#include "stats/age_buckets.h"
#include "text/file_facility.h"
#include "text/text.h"

namespace kestrl {

namespace {

constexpr std::int16_t kRecordLength = 256;
constexpr std::size_t kBirthDateOffset = 91;

}  // namespace

void scanUserFile(FileFacility& files, const Text& userDir, AgeBuckets& buckets) {
  files.open(join(userDir, "USERS.DAT"), kFileNumber, FileMode::Records, kRecordLength);
  // A trailing part shorter than a record is not a record.
  const std::int64_t recordCount = files.fileLength(kFileNumber) / kRecordLength;

  std::array<std::byte, kRecordLength> record;
  for (std::int64_t r = 1; r <= recordCount; ++r) {
    // A record that is no longer there (the file shrank during the scan)
    // ends it: only users whose records were read are counted.
    if (files.readRecord(kFileNumber, r, record) == 0) break;
    buckets.countOneUser(
        std::span(record).subspan<kBirthDateOffset, AgeBuckets::kBirthDateWidth>());
  }
  files.close(kFileNumber);
}

}  // namespace kestrl
