// Any bytes as another board's user base, read by each kind of reader on
// the fake host (the first byte picks the kind and the date), then counted:
// a RunError or counts that add up to the records read, every file closed,
// the file unchanged. The ENiGMA reader takes the bytes as rows of its query
// from a database of the fake's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "host/database.h"
#include "stats/age_buckets.h"
#include "support/fake_host.h"
#include "text/text.h"
#include "text/text_pool.h"
#include "user_readers/user_base_scan.h"

namespace {

using namespace kestrl;

// Rows of five columns: the bytes cut at each byte 0x1F into values, at
// each 0x1E into rows; a value of one byte 0x00 is NULL.
class FuzzedRows final : public host::Database {
 public:
  explicit FuzzedRows(std::string_view bytes) : bytes_(bytes) {}
  host::HostError readRows(const std::string&, std::string_view, host::RowSink& sink) override {
    std::string_view rest = bytes_;
    while (!rest.empty()) {
      const std::string_view row = rest.substr(0, rest.find('\x1e'));
      rest.remove_prefix(std::min(rest.size(), row.size() + 1));
      std::vector<std::optional<std::string_view>> columns;
      std::string_view values = row;
      for (int i = 0; i < 5; ++i) {
        const std::string_view value = values.substr(0, values.find('\x1f'));
        values.remove_prefix(std::min(values.size(), value.size() + 1));
        columns.emplace_back(value == std::string_view("\0", 1) ? std::nullopt
                                                                 : std::optional(value));
      }
      if (row.size() % 7 == 3) columns.pop_back();  // now and then the wrong columns
      sink.take(columns);
    }
    return {};
  }

 private:
  std::string_view bytes_;
};

constexpr std::array<std::string_view, 4> kRunDates = {"12-23-2026", "02-29-2028", "06-30-2001",
                                                       "01-01-2100"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  constexpr std::array<std::string_view, 12> kKinds = {
      "synchronet",         "synchronet-day-first", "enigma",   "mystic",
      "wwiv",               "renegade",             "telegard", "maximus",
      "remoteaccess",       "layout:16:3:MM-DD-YY", "layout:8:4:julian-le32",
      "layout:10:0:MM/DD/YYYY"};
  std::string why;
  const auto choice = user_bases::readUserBaseChoice(
      std::string(kKinds[pick % kKinds.size()]) + ":/BOARD/USERS", why);
  if (!choice) __builtin_trap();

  text::TextPool pool;
  text::ScopedTextPool scope(pool);
  testing::FakeFileSystem fs("/BOARD");
  fs.addFile("/BOARD/USERS", bytes);
  FuzzedRows database(bytes);
  stats::AgeBuckets buckets;
  buckets.reset();
  user_readers::LeaveOut leaveOut;
  if (pick & 0x80) leaveOut.names = {"sysop"};
  if (pick & 0x40) leaveOut.level = 100;
  try {
    files::FileFacility files(fs);
    const user_readers::UserBaseScan scan = user_readers::scanUserBase(
        files, &database, *choice, text::Text(""), kRunDates[(pick >> 4) % kRunDates.size()],
        buckets, leaveOut);
    float counted = 0;
    for (float count : buckets.counters()) counted += count;
    if (static_cast<std::int64_t>(counted) + scan.leftOut + scan.deleted + scan.unreadable !=
        scan.records) {
      __builtin_trap();
    }
    if (files.isOpen()) __builtin_trap();
  } catch (const RunError&) {
  }
  if (fs.openHandles() != 0 || fs.contents("/BOARD/USERS") != bytes) __builtin_trap();
  return 0;
}
