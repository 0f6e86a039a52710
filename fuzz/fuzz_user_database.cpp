// Any bytes as ENiGMA's user.sqlite3, read through the real SQLite seam of
// the Linux host: a RunError or counts, never a crash, and nothing left
// beside the file (no -wal, -shm or -journal).

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "linux_board/board_directory.h"
#include "linux_files/linux_file_system.h"
#include "sqlite/sqlite_database.h"
#include "stats/age_buckets.h"
#include "text/text.h"
#include "text/text_pool.h"
#include "user_readers/user_base_scan.h"

namespace {

int entries(const std::string& directory) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return -1;
  int count = 0;
  while (readdir(listing) != nullptr) ++count;
  closedir(listing);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  static const std::string directory = [] {
    char pattern[] = "/tmp/kestrl-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  const std::string path = directory + "/user.sqlite3";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
  text::TextPool pool;
  text::ScopedTextPool scope(pool);
  linux::BoardDirectory board;
  linux::LinuxFileSystem fileSystem(board);
  sqlite::SqliteDatabase database(board);
  files::FileFacility files(fileSystem);
  user_bases::UserBaseChoice choice;
  choice.kind = user_bases::Kind::Enigma;
  choice.path = path;
  stats::AgeBuckets buckets;
  buckets.reset();
  try {
    user_readers::scanUserBase(files, &database, choice, text::Text(""), "12-23-2026", buckets, {});
  } catch (const RunError&) {
  }
  // "." and "..", and the file alone.
  if (entries(directory) != 3) __builtin_trap();
  return 0;
}
