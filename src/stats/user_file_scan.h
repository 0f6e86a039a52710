#pragma once

namespace kestrl {

class AgeBuckets;
class FileFacility;
class Text;

// Counts every whole 256-byte record of `userDir` + "USERS.DAT" in the age
// buckets, by its birth date at offset 91. A missing user file is created
// empty and counts no one. Failures are those of the file facility.
void scanUserFile(FileFacility& files, const Text& userDir, AgeBuckets& buckets);

}  // namespace kestrl
