// Lists each user of a user base as kestrl reads it, one line a user:
// "RECORD deleted", "RECORD unreadable" or "RECORD AGE" (the calendar age
// on DATE it is counted at), for the fixture tests to compare user by user.
//   list_user_base KIND:PATH YYYY-MM-DD

#include <cstdio>
#include <string>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "linux_board/board_directory.h"
#include "linux_files/linux_file_system.h"
#include "sqlite/sqlite_database.h"
#include "text/text.h"
#include "text/text_pool.h"
#include "user_bases/found_user.h"
#include "user_readers/user_base_scan.h"

namespace {

using namespace kestrl;

class Listing final : public user_bases::UserSink {
 public:
  explicit Listing(stats::CalendarDate today) : today_(today) {}
  void take(const user_bases::FoundUser& user) override {
    const auto age = user_readers::countedAge(user, today_);
    if (user.deleted) {
      std::printf("%lld deleted\n", static_cast<long long>(user.record));
    } else if (!age) {
      std::printf("%lld unreadable\n", static_cast<long long>(user.record));
    } else {
      std::printf("%lld %d\n", static_cast<long long>(user.record), *age);
    }
  }

 private:
  stats::CalendarDate today_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: list_user_base KIND:PATH YYYY-MM-DD\n");
    return 2;
  }
  std::string why;
  const auto choice = user_bases::readUserBaseChoice(argv[1], why);
  const std::string date = argv[2];
  if (!choice || date.size() != 10) {
    std::fprintf(stderr, "list_user_base: %s\n", why.c_str());
    return 2;
  }
  // The run's date text, "mm-dd-yyyy".
  const std::string runDate = date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(0, 4);
  text::TextPool pool;
  text::ScopedTextPool scope(pool);
  linux::BoardDirectory board;
  linux::LinuxFileSystem fileSystem(board);
  sqlite::SqliteDatabase database(board);
  files::FileFacility files(fileSystem);
  Listing listing(stats::calendarDateOfRun(runDate));
  user_readers::UserBaseScan scan;
  try {
    user_readers::readUserBase(files, &database, *choice, text::Text(""),
                               stats::calendarDateOfRun(runDate), listing, scan);
  } catch (const RunError& error) {
    std::fprintf(stderr, "list_user_base: error %d %.*s\n", static_cast<int>(error.number()),
                 static_cast<int>(error.hostText().size()), error.hostText().data());
    return 1;
  }
  return 0;
}
