/*
 * Runs scanUserFile on the in-memory board and checks which 256-byte records it reads, which age
 * groups they reach and which errors end the scan. A test puts bytes at a path in fs, scans, then
 * compares the bucket counters with the expected users and the call log with the expected reads.
 * Buckets, log and open files last for a whole test, so the loops over cases reset the buckets
 * before each scan.
 */
#include "stats/user_file_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "stats/age_buckets.h"
#include "stats/run_date.h"
#include "support/board_fixture.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::stats {
namespace {

using testing::Op;

// A 256-byte record with its birth date at offset 91.
std::string record(const std::string& birthDate) {
  std::string bytes(256, 'r');
  // The stretch replaced is as long as the date, so the record stays 256 bytes.
  bytes.replace(91, birthDate.size(), birthDate);
  return bytes;
}

class UserFileScanTest : public testing::BoardTest {
 protected:
  float total() const {
    float sum = 0;
    for (int k = 0; k < AgeBuckets::kCount; ++k) sum += buckets.counter(k);
    return sum;
  }

  // Turns a RunError into its number so that a test can compare it; a scan that ends normally
  // gives nullopt.
  std::optional<ErrorNumber> scan(const std::string& userDir) {
    try {
      scanUserFile(files, text::Text(userDir), buckets);
    } catch (const RunError& error) {
      return error.number();
    }
    return std::nullopt;
  }
};

TEST_F(UserFileScanTest, OnlyWholeRecordsCount) {
  const std::string two = record("03-15-61 ") + record("03-15-43 ");
  // 700 bytes hold 2 whole records, and 1000 bytes hold 3 (768, with 232 left over). The third of
  // those, all x, counts although it holds no date.
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 0},  {std::string(255, 'x'), 0},       {record("03-15-61 "), 1},
      {two, 2}, {two + std::string(188, 'x'), 2}, {two + std::string(488, 'x'), 3},
  };
  for (const auto& [bytes, records] : cases) {
    fs.addFile("/BOARD/USERS.DAT", bytes);
    buckets.reset();
    EXPECT_EQ(scan(""), std::nullopt);
    EXPECT_EQ(total(), records) << bytes.size() << " bytes";
    // The log is never cleared, so this covers the earlier cases too.
    EXPECT_EQ(fs.callsOf(Op::Write), 0);
  }
  EXPECT_FALSE(files.isOpen());
}

TEST_F(UserFileScanTest, ReadsEachRecordOnceInOrder) {
  fs.addDirectory("/BBS");
  fs.addFile("/BBS/USERS.DAT", record("03-15-61 ") + record("         ") +
                                   record(std::string(9, '\0')) + record("09-15-43 "));
  EXPECT_EQ(scan("C:\\BBS\\"), std::nullopt);
  // The run is on 08-20-1993: 03-15-61 gives 32, while 09-15-43 gives 49 and not 50, as that
  // birthday is still ahead.
  EXPECT_EQ(buckets.counter(5), 1);   // 32
  EXPECT_EQ(buckets.counter(11), 2);  // the blank and the zero-byte fields: 93
  EXPECT_EQ(buckets.counter(8), 1);   // 49
  std::vector<std::int64_t> offsets;
  for (const auto& call : fs.calls()) {
    if (call.op == Op::ReadRecord) {
      EXPECT_EQ(call.size, 256u);
      offsets.push_back(call.offset);
    }
  }
  // There is no fifth read: the scan does not probe past the last record to find the end.
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, 256, 512, 768}));
}

TEST_F(UserFileScanTest, RecordsLeftOutAreNeitherReadNorCounted) {
  // Record k (from 1) is a user of group k - 1.
  std::string six;
  // These birthdays fall before the run's day of the year, so the ages are 5, 12, 17, 22, 27 and
  // 32, one in each of groups 0 to 5.
  for (const char* date :
       {"01-01-88 ", "01-01-81 ", "01-01-76 ", "01-01-71 ", "01-01-66 ", "01-01-61 "}) {
    six += record(date);
  }
  struct Case {
    std::string list;
    std::vector<int> counted;  // the records counted
    std::int64_t leftOut;
  };
  const std::vector<Case> cases = {
      {"", {1, 2, 3, 4, 5, 6}, 0},  {"1", {2, 3, 4, 5, 6}, 1},
      {"6", {1, 2, 3, 4, 5}, 1},    {"1,4-5", {2, 3, 6}, 3},
      {"2-3,5", {1, 4, 6}, 3},      {"5-9", {1, 2, 3, 4}, 2},
      {"7", {1, 2, 3, 4, 5, 6}, 0}, {"1-6", {}, 6},
      {"1-1000000", {}, 6},
  };
  for (const Case& c : cases) {
    fs.addFile("/BOARD/USERS.DAT", six + std::string(100, 'x'));
    // The log grows over the cases; reads are looked for only from here on.
    const std::size_t before = fs.calls().size();
    buckets.reset();
    // RecordList::read refuses an empty text, so the empty list is built directly.
    const RecordList list = c.list.empty() ? RecordList() : *RecordList::read(c.list);
    const UserFileScan found = scanUserFile(files, text::Text(""), buckets, list);
    // Records left out are included here, but the 100-byte tail is not.
    EXPECT_EQ(found.records, 6) << c.list;
    EXPECT_EQ(found.leftOut, c.leftOut) << c.list;
    std::vector<int> counted;
    for (int k = 0; k < AgeBuckets::kCount; ++k) {
      EXPECT_LE(buckets.counter(k), 1) << c.list << " " << k;
      if (buckets.counter(k) == 1) counted.push_back(k + 1);
    }
    EXPECT_EQ(counted, c.counted) << c.list;
    std::vector<int> read;
    for (std::size_t i = before; i < fs.calls().size(); ++i) {
      const auto& call = fs.calls()[i];
      if (call.op == Op::ReadRecord) read.push_back(static_cast<int>(call.offset / 256) + 1);
    }
    EXPECT_EQ(read, c.counted) << c.list;
  }
}

// A host on which the user file shrinks after its length was taken: it was
// four records long.
struct Shrinking final : testing::FakeFileSystem {
  Shrinking() : FakeFileSystem("/BOARD") {}
  host::HostResult<std::int64_t> length(host::Handle handle) override {
    // Called for its log entry only; the true length is dropped.
    FakeFileSystem::length(handle);
    return {4 * 256, {}};
  }
};

TEST_F(UserFileScanTest, RecordsNoLongerThereEndTheScan) {
  // Only what is there counts.
  Shrinking shrinking;
  shrinking.addFile("/BOARD/USERS.DAT", record("03-15-61 ") + record("03-15-61 "));
  files::FileFacility facility(shrinking);
  scanUserFile(facility, text::Text(""), buckets);
  EXPECT_EQ(total(), 2);
  // The third read finds no bytes and ends the scan, so the fourth record is not tried.
  EXPECT_EQ(shrinking.callsOf(Op::ReadRecord), 3);
}

TEST_F(UserFileScanTest, TheRoomForAUserIsNeededOnlyOnceThereIsOne) {
  // With the file's block open, 22 bytes are left: a user needs 24.
  const text::Text filler1(std::string(30000, 'f'));
  const text::Text filler2(std::string(29808, 'f'));
  // The filler lengths depend on the pool's capacity and the block charge; if either changes, they
  // must be chosen again to leave 22.
  ASSERT_EQ(text::TextPool::kCapacity - pool.used(), files::FileFacility::kBlockCharge + 22);
  fs.addFile("/BOARD/USERS.DAT", "");
  EXPECT_EQ(scan(""), std::nullopt);
  fs.addFile("/BOARD/USERS.DAT", record("03-15-61 ") + record("03-15-61 "));
  EXPECT_EQ(scan(""), ErrorNumber::OutOfStringSpace);
  EXPECT_EQ(total(), 0);
  EXPECT_EQ(fs.callsOf(Op::ReadRecord), 1);  // the first record was read
  // Closing gives back the block's charge, so the room is again what it was before the scans.
  files.closeAll();
  EXPECT_EQ(text::TextPool::kCapacity - pool.used(), files::FileFacility::kBlockCharge + 22);

  // Nor does a file whose records are all gone by the time they are read.
  Shrinking shrunk;
  shrunk.addFile("/BOARD/USERS.DAT", "");
  files::FileFacility facility(shrunk);
  EXPECT_EQ(scanUserFile(facility, text::Text(""), buckets).records, 0);
  EXPECT_EQ(shrunk.callsOf(Op::ReadRecord), 1);
}

TEST_F(UserFileScanTest, AMissingUserFileIsCreatedEmptyAndCountsNoOne) {
  EXPECT_EQ(scan(""), std::nullopt);
  EXPECT_TRUE(fs.exists("/BOARD/USERS.DAT"));
  EXPECT_EQ(fs.contents("/BOARD/USERS.DAT"), "");
  EXPECT_EQ(total(), 0);
}

TEST_F(UserFileScanTest, TheDirectoryNeedsItsFinalSeparator) {
  fs.addDirectory("/BOARD2");
  fs.addFile("/BOARD2/USERS.DAT", record("03-15-61 "));
  // The directory is put before USERS.DAT as it stands. BOARD2USERS has 11 characters, more than
  // the 8 of a DOS base name, while BBSUSERS has exactly 8.
  EXPECT_EQ(scan("C:\\BOARD2"), ErrorNumber::BadFileName);  // C:\BOARD2USERS.DAT
  EXPECT_EQ(scan("C:\\BBS"), std::nullopt);                 // C:\BBSUSERS.DAT, another file
  EXPECT_TRUE(fs.exists("/BBSUSERS.DAT"));
  EXPECT_EQ(total(), 0);
  EXPECT_EQ(scan("C:\\NOWHERE\\"), ErrorNumber::PathNotFound);
}

}  // namespace
}  // namespace kestrl::stats
