// The scan allocates nothing per record: a user file ten times longer is
// scanned with the same number of heap allocations. Its own test program,
// as it replaces the global operator new to count.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "files/file_facility.h"
#include "linux_board/board_directory.h"
#include "linux_files/linux_file_system.h"
#include "stats/age_buckets.h"
#include "stats/run_date.h"
#include "stats/user_file_scan.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace kestrl::stats {
namespace {

long allocationsToScan(int records) {
  char pattern[] = "/tmp/kXXXXXX";
  const std::filesystem::path directory = ::mkdtemp(pattern);
  {
    std::ofstream users(directory / "USERS.DAT", std::ios::binary);
    std::string record(256, ' ');
    for (int r = 0; r < records; ++r) {
      record.replace(91, 9, r % 7 == 0 ? "         " : "03-15-61 ");
      users << record;
    }
  }
  text::TextPool pool;
  text::ScopedTextPool scope(pool);
  // From the working directory, so that finding the file lists no directory.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  linux::BoardDirectory board;
  linux::LinuxFileSystem fileSystem(board);
  files::FileFacility files(fileSystem);
  AgeBuckets buckets;
  buckets.reset();
  buckets.takeRunDate(runDateFrom(text::Text("12-23-2026")));
  const text::Text userDir("");

  const long before = allocations;
  scanUserFile(files, userDir, buckets);
  const long used = allocations - before;
  std::filesystem::current_path(previous);

  EXPECT_EQ(buckets.counter(11) + buckets.counter(4), records);
  std::filesystem::remove_all(directory);
  return used;
}

TEST(ScanAllocations, NoHeapAllocationPerRecord) {
  const long small = allocationsToScan(1000);
  const long large = allocationsToScan(10000);
  EXPECT_EQ(small, large);
  EXPECT_LT(small, 100);
}

}  // namespace
}  // namespace kestrl::stats
