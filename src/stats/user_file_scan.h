#pragma once

#include <cstdint>

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::stats {

class AgeBuckets;

// What a scan found in the user file.
struct UserFileScan {
  std::int64_t length = 0;   // the file's length in bytes when it was opened
  std::int64_t records = 0;  // the records read and counted
};

// Counts every whole 256-byte record of `userDir` + "USERS.DAT" in the age
// buckets, by its birth date at offset 91. A missing user file is created
// empty and counts no one. Failures are those of the file facility.
UserFileScan scanUserFile(files::FileFacility& files, const text::Text& userDir,
                          AgeBuckets& buckets);

}  // namespace kestrl::stats
