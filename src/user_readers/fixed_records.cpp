#include "user_readers/fixed_records.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "text/ascii.h"

namespace kestrl::user_readers {

// The kinds, the boards' dates and the user found, which every reader takes.
using namespace user_bases;

namespace {

// The bytes of the record at `offset`, as text.
std::string_view bytesAt(std::span<const std::byte> record, std::size_t offset, std::size_t count) {
  if (offset >= record.size()) return {};
  count = std::min(count, record.size() - offset);
  return {reinterpret_cast<const char*>(record.data()) + offset, count};
}

unsigned byteAt(std::span<const std::byte> record, std::size_t offset) {
  return offset < record.size() ? std::to_integer<unsigned>(record[offset]) : 0;
}

std::uint32_t littleEndian(std::span<const std::byte> record, std::size_t offset, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | byteAt(record, offset + static_cast<std::size_t>(i));
  }
  return value;
}

std::int64_t signed32(std::span<const std::byte> record, std::size_t offset) {
  return static_cast<std::int32_t>(littleEndian(record, offset, 4));
}

// A Pascal string: its length byte, then up to `capacity` bytes of text.
std::string_view pascalString(std::span<const std::byte> record, std::size_t offset,
                              std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(byteAt(record, offset), capacity);
  return bytesAt(record, offset + 1, length);
}

// A C string of at most `capacity` bytes, up to its first zero byte.
std::string_view cString(std::span<const std::byte> record, std::size_t offset,
                         std::size_t capacity) {
  const std::string_view bytes = bytesAt(record, offset, capacity);
  return bytes.substr(0, bytes.find('\0'));
}

BirthReading fromParts(int year, int month, int day) {
  if (year == 0 && month == 0 && day == 0) return {};
  const stats::CalendarDate date{year, month, day};
  if (!stats::isCalendarDate(date)) return {};
  return {date, false};
}

// Renegade's Date2PD stores local midnight and one second; 0 is a date never
// set, and User_Date_None ("12/31/1901") its mark for none.
constexpr std::int64_t kRenegadeNoDate = -2146003199;

// A field of text dates: "MM?DD?YY" or, at ten characters, "MM/DD/YYYY".
BirthReading textDate(std::string_view text, const stats::CalendarDate& today) {
  if (text.size() >= 10 && text::isAsciiDigit(text[8])) return monthDayFullYear(text);
  return monthDayYear(text, false, today);
}

void readLayoutBirth(const RecordLayout& layout, std::span<const std::byte> record,
                     const stats::CalendarDate& today, FoundUser& user) {
  const auto at = static_cast<std::size_t>(layout.birthOffset);
  switch (layout.format) {
    case LayoutFormat::MonthDayYear:
    case LayoutFormat::DayMonthYear:
      user.stored = bytesAt(record, at, 8);
      user.birth = monthDayYear(user.stored, layout.format == LayoutFormat::DayMonthYear, today);
      return;
    case LayoutFormat::MonthDayFullYear:
      user.stored = bytesAt(record, at, 10);
      user.birth = monthDayFullYear(user.stored);
      return;
    case LayoutFormat::CenturyYearMonthDay:
      user.stored = bytesAt(record, at, 8);
      user.birth = centuryYearMonthDay(user.stored);
      return;
    case LayoutFormat::JulianDay:
      user.stored = bytesAt(record, at, 4);
      user.birth = julianDay(signed32(record, at));
      return;
    case LayoutFormat::UnixSeconds: {
      user.stored = bytesAt(record, at, 4);
      const std::int64_t seconds = signed32(record, at);
      if (seconds != 0) user.birth = {dateOfUnixSeconds(seconds), false};
      return;
    }
  }
}

}  // namespace

RecordLayout recordLayoutOf(const UserBaseChoice& choice) {
  switch (choice.kind) {
    case Kind::Mystic:
      return {1536, 0, Kind::Mystic, {}, 185};
    case Kind::Wwiv:
      return {1024, 1, Kind::Wwiv, {}, 630};
    case Kind::Renegade:
      return {604, 0, Kind::Renegade, {}, 418};
    case Kind::Telegard:
      return {893, 0, Kind::Telegard, {}, 108};
    case Kind::Maximus:
      return {460, 0, Kind::Maximus, {}, 136};
    case Kind::RemoteAccess:
      return {1016, 0, Kind::RemoteAccess, {}, 896};
    default:
      break;
  }
  return {choice.layout.recordLength, 0, Kind::Layout, choice.layout.format, choice.layout.offset};
}

FoundUser readRecord(const RecordLayout& layout, std::span<const std::byte> record,
                     std::int64_t number, const stats::CalendarDate& today) {
  FoundUser user;
  user.record = number;
  switch (layout.kind) {
    case Kind::Mystic: {
      // Flags (LongInt) at 4, UserDeleted = $04; Handle and RealName are
      // String[30] at 8 and 39; Birthday a Julian day at 185.
      user.deleted = (byteAt(record, 4) & 0x04) != 0;
      user.names = {pascalString(record, 8, 30), pascalString(record, 39, 30)};
      user.stored = bytesAt(record, 185, 4);
      user.birth = julianDay(signed32(record, 185));
      break;
    }
    case Kind::Wwiv: {
      // name[31] and realname[17] at 0 and 31; inact at 576 (deleted 0x01,
      // inactive 0x02); the birth month, day and year - 1900 at 630-632.
      const unsigned inact = byteAt(record, 576);
      user.deleted = (inact & 0x01) != 0;
      if ((inact & 0x02) != 0) user.state = "inactive";
      user.names = {cString(record, 0, 31), cString(record, 31, 17)};
      user.stored = bytesAt(record, 630, 3);
      const unsigned month = byteAt(record, 630), day = byteAt(record, 631);
      const unsigned year = byteAt(record, 632);
      user.birth = month == 0 && day == 0 && year == 0
                       ? BirthReading{}
                       : fromParts(static_cast<int>(year) + 1900, static_cast<int>(month),
                                   static_cast<int>(day));
      break;
    }
    case Kind::Renegade: {
      // Name and RealName String[36] at 0 and 37; BirthDate (seconds) at
      // 418; SFlags at 561: LockedOut 0x01, Deleted 0x02.
      const unsigned flags = byteAt(record, 561);
      user.deleted = (flags & 0x02) != 0;
      if ((flags & 0x01) != 0) user.state = "locked out";
      user.names = {pascalString(record, 0, 36), pascalString(record, 37, 36)};
      user.stored = bytesAt(record, 418, 4);
      const std::int64_t seconds = signed32(record, 418);
      if (seconds != 0 && seconds != kRenegadeNoDate) {
        user.birth = {dateOfUnixSeconds(seconds), false};
      }
      break;
    }
    case Kind::Telegard: {
      // name and realname String[36] at 0 and 37; bday String[8] (10 in the
      // Linux port) at 108; deleted (boolean) at 366, lockedout at 365.
      user.deleted = byteAt(record, 366) != 0;
      if (byteAt(record, 365) != 0) user.state = "locked out";
      user.names = {pascalString(record, 0, 36), pascalString(record, 37, 36)};
      user.stored = pascalString(record, 108, 10);
      user.birth = textDate(user.stored, today);
      break;
    }
    case Kind::Maximus: {
      // name[36] at 0, alias[21] at 72; delflag (word) at 164, UFLAG_DEL
      // 0x01; dob_year (word) at 136, dob_day at 390, dob_month at 391.
      user.deleted = (byteAt(record, 164) & 0x01) != 0;
      user.names = {cString(record, 0, 36), cString(record, 72, 21)};
      user.stored = bytesAt(record, 136, 2);
      user.birth =
          fromParts(static_cast<int>(littleEndian(record, 136, 2)),
                    static_cast<int>(byteAt(record, 391)), static_cast<int>(byteAt(record, 390)));
      break;
    }
    case Kind::RemoteAccess: {
      // Name and Handle String[35] at 0 and 266; Attribute at 434, deleted
      // 0x01; Security (word) at 450; BirthDate String[8] "MM-DD-YY" at 896.
      user.deleted = (byteAt(record, 434) & 0x01) != 0;
      user.level = littleEndian(record, 450, 2);
      user.names = {pascalString(record, 0, 35), pascalString(record, 266, 35)};
      user.stored = pascalString(record, 896, 8);
      user.birth = monthDayYear(user.stored, false, today);
      break;
    }
    default:
      readLayoutBirth(layout, record, today, user);
      break;
  }
  return user;
}

std::int64_t readFixedRecords(files::FileFacility& files, std::int16_t fileNumber,
                              std::int64_t length, const RecordLayout& layout,
                              const stats::CalendarDate& today, UserSink& sink) {
  const std::int64_t recordLength = layout.length;
  if (length % recordLength != 0) {
    throw RunError(ErrorNumber::BadFileMode,
                   "its length is no whole number of the kind's records: not this kind");
  }
  if (length / recordLength > kMostRecords) {
    throw RunError(ErrorNumber::BadRecordNumber, "more records than a board numbers (2^31)");
  }
  // Blocks of whole records, 64 KiB or one record if that is longer.
  constexpr std::size_t kBlock = 64 * 1024;
  const auto size = static_cast<std::size_t>(recordLength);
  std::vector<std::byte> block(std::max(size, kBlock / size * size));
  std::int64_t number = 0;
  for (;;) {
    const std::size_t got = files.readBlock(fileNumber, block);
    const std::size_t whole = got / size;
    for (std::size_t i = 0; i < whole; ++i) {
      const std::span<const std::byte> record(block.data() + i * size, size);
      if (number >= layout.firstUser)
        sink.take(readRecord(layout, record, number + 1 - layout.firstUser, today));
      ++number;
    }
    if (got < block.size()) break;
  }
  return std::max<std::int64_t>(number - layout.firstUser, 0);
}

}  // namespace kestrl::user_readers
