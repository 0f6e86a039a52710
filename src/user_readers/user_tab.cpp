#include "user_readers/user_tab.h"

#include <array>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "text/ascii.h"
#include "user_readers/fixed_records.h"

namespace kestrl::user_readers {

// The kinds, the boards' dates and the user found, which every reader takes.
using namespace user_bases;

namespace {

// Fields by number from 1.
constexpr std::size_t kAlias = 2;
constexpr std::size_t kName = 3;
constexpr std::size_t kBirth = 13;
constexpr std::size_t kMisc = 17;
constexpr unsigned kDeleted = 0x01;
constexpr unsigned kInactive = 0x40;

unsigned hexValue(std::string_view text) {
  unsigned value = 0;
  for (char c : text.substr(0, 8)) {
    const int digit = text::hexDigitValue(c);
    if (digit < 0) break;
    value = value << 4 | static_cast<unsigned>(digit);
  }
  return value;
}

}  // namespace

bool readUserTabLine(std::string_view line, std::int64_t number, DateOrder order,
                     const stats::CalendarDate& today, FoundUser& user) {
  // The fields up to the flags lie in the line's first bytes, each short: a
  // plain walk finds their TABs sooner than a search per field.
  std::array<std::string_view, kMisc + 1> fields{};
  std::size_t count = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size() && count < kMisc; ++i) {
    if (line[i] != '\t') continue;
    fields[count++] = line.substr(start, i - start);
    start = i + 1;
  }
  if (count < kMisc) return false;
  fields[kMisc] = line.substr(start, line.find('\t', start) - start);
  user = {};
  user.record = number;
  user.names = {fields[kAlias], fields[kName]};
  user.stored = fields[kBirth];
  user.birth =
      fields[kBirth].empty() ? BirthReading{} : synchronetBirth(fields[kBirth], order, today);
  const unsigned misc = hexValue(fields[kMisc]);
  user.deleted = (misc & kDeleted) != 0;
  if ((misc & kInactive) != 0) user.state = "inactive";
  return true;
}

std::int64_t readUserTab(files::FileFacility& files, std::int16_t fileNumber, DateOrder order,
                         const stats::CalendarDate& today, UserSink& sink) {
  std::vector<std::byte> block(64 * 1024);
  // The part of a line that the last block ended in.
  std::string carried;
  std::int64_t number = 0;
  auto takeLine = [&](std::string_view line) {
    if (line.size() > kLongestUserTabLine) {
      throw RunError(ErrorNumber::BadFileMode, "a line longer than 64 KiB: not a user.tab");
    }
    if (number == kMostRecords) {
      throw RunError(ErrorNumber::BadRecordNumber, "more lines than a board numbers (2^31)");
    }
    // A line of nothing but TABs is a number no user holds.
    if (line.find_first_not_of("\t\r ") == std::string_view::npos) {
      ++number;
      return;
    }
    FoundUser user;
    if (!readUserTabLine(line, ++number, order, today, user)) {
      throw RunError(ErrorNumber::BadFileMode, "a line of fewer than 17 fields: not a user.tab");
    }
    sink.take(user);
  };
  for (;;) {
    const std::size_t got = files.readBlock(fileNumber, block);
    std::string_view bytes(reinterpret_cast<const char*>(block.data()), got);
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      if (end == std::string_view::npos) {
        if (carried.size() + bytes.size() > kLongestUserTabLine) {
          throw RunError(ErrorNumber::BadFileMode, "a line longer than 64 KiB: not a user.tab");
        }
        carried.append(bytes);
        break;
      }
      if (carried.empty()) {
        takeLine(bytes.substr(0, end));
      } else {
        carried.append(bytes.substr(0, end));
        takeLine(carried);
        carried.clear();
      }
      bytes.remove_prefix(end + 1);
    }
    if (got < block.size()) break;
  }
  if (!carried.empty()) takeLine(carried);
  return number;
}

}  // namespace kestrl::user_readers
