/*
 * Reads birth dates from the layouts of several boards, and turns day and second counts into
 * calendar dates. The text readers take digits by position or, for Synchronet, scan for numbers,
 * and settle a two-digit year against the caller's `today`. Birth readings end in dated, which
 * refuses impossible dates; day counts first pass through dateOfUnixDays. A field that cannot be
 * read gives an empty BirthReading, not an exception.
 */
#include "user_bases/board_dates.h"

#include <array>

#include "text/ascii.h"

namespace kestrl::user_bases {

namespace {

// The digits of `text` from `at`, `count` of them; none unless all are digits.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  // Must come before substr, which throws when `at` lies past the end; a short field thus gives
  // none.
  if (at + count > text.size()) return std::nullopt;
  const std::optional<std::int64_t> value = text::digitsValue(text.substr(at, count));
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// The day `days` after 1970-01-01 (before it when negative): Hinnant's
// days-to-civil conversion.
stats::CalendarDate dateOfUnixDays(std::int64_t days) {
  // Counts from 0000-03-01 instead, so that a leap day is the last day of its year. For
  // 1961-03-15, -3214 becomes 716254: era 4, year 361 of the era, day 14 of the year, which gives
  // 1600 + 361, March, 15.
  days += 719468;
  // The subtraction makes the division round down for negative days; day -1 belongs to era -1, and
  // dayOfEra stays within 0 to 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  // `mp` counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // next calendar year.
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

BirthReading dated(int year, int month, int day, bool ambiguous = false) {
  const stats::CalendarDate date{year, month, day};
  if (!stats::isCalendarDate(date)) return {};
  return {date, ambiguous};
}

// Synchronet's window: within two years of its edge, a reading may turn
// from one century to the other from one year's run to the next.
constexpr int kSynchronetSpan = 105;
constexpr int kNearEdge = 2;

}  // namespace

std::optional<int> twoDigits(std::string_view field, std::size_t at) {
  return digitsAt(field, at, 2);
}

BirthReading defaultWindow(int yy, int month, int day, const stats::CalendarDate& today) {
  int year = today.year - today.year % 100 + yy;
  // On 2024-06-10, "24" with 1 July would lie ahead and becomes 1924, while "61" becomes 1961.
  if (stats::CalendarDate{year, month, day} > today) year -= 100;
  // Ages 0, 1, 98 and 99 lie at the window's edge.
  const int years = today.year - year;
  // `years` is a difference of calendar years, not an age, so it reaches 100 for a day later in
  // this year.
  return dated(year, month, day, years <= 1 || years >= 98);
}

BirthReading synchronetBirth(std::string_view field, DateOrder order,
                             const stats::CalendarDate& today) {
  // The numbers of the field, and whether any separator stands between.
  std::array<int, 3> numbers{};
  std::array<std::size_t, 3> lengths{};
  std::size_t count = 0;
  // Set by a non-digit anywhere, even at the end, after which only three numbers are accepted.
  bool separated = false;
  for (std::size_t i = 0; i < field.size();) {
    if (!text::isAsciiDigit(field[i])) {
      separated = true;
      ++i;
      continue;
    }
    if (count == numbers.size()) return {};
    std::size_t end = i;
    int value = 0;
    // Eight digits at most keep `value` within an int; a ninth makes the field unreadable below.
    while (end < field.size() && text::isAsciiDigit(field[end]) && end - i < 8) {
      value = value * 10 + (field[end] - '0');
      ++end;
    }
    if (end < field.size() && text::isAsciiDigit(field[end])) return {};
    numbers[count] = value;
    lengths[count] = end - i;
    ++count;
    i = end;
  }
  if (!separated) {
    if (count != 1) return {};
    if (lengths[0] == 8) {
      return dated(numbers[0] / 10000, numbers[0] / 100 % 100, numbers[0] % 100);
    }
    // A year alone is taken as 1 January of that year.
    if (lengths[0] == 4) return dated(numbers[0], 1, 1);
    return {};
  }
  if (count != 3) return {};
  int year = 0, month = 0, day = 0;
  bool orderAgainstSetting = false;
  std::size_t yearAt = 2;
  // The numbers outrank the setting: "15/03/61" is day first even under MonthFirst, but is then
  // marked ambiguous. When neither of the first two numbers decides, every order except DayFirst
  // reads as month first.
  if (numbers[0] > 31) {
    year = numbers[0], month = numbers[1], day = numbers[2];
    yearAt = 0;
  } else if (numbers[0] > 12) {
    day = numbers[0], month = numbers[1], year = numbers[2];
    orderAgainstSetting = order == DateOrder::MonthFirst;
  } else if (numbers[1] > 12) {
    month = numbers[0], day = numbers[1], year = numbers[2];
    orderAgainstSetting = order == DateOrder::DayFirst;
  } else if (order == DateOrder::DayFirst) {
    day = numbers[0], month = numbers[1], year = numbers[2];
  } else {
    month = numbers[0], day = numbers[1], year = numbers[2];
  }
  bool nearEdge = false;
  // The width decides, not the value: "0061" is not moved into the 1900s and is refused below.
  if (lengths[yearAt] <= 2) {
    year += 1900;
    const int years = today.year - year;
    if (years > kSynchronetSpan) year += 100;
    // Uses the distance from 19YY, before the century is added. In 2030, "27" is 103 years back
    // and stays 1927, "24" is 106 back and becomes 2024, and both are ambiguous.
    nearEdge = years >= kSynchronetSpan - kNearEdge && years <= kSynchronetSpan + kNearEdge;
  }
  if (year < 1900) return {};
  return dated(year, month, day, nearEdge || orderAgainstSetting);
}

BirthReading monthDayYear(std::string_view field, bool dayFirst, const stats::CalendarDate& today) {
  const auto first = twoDigits(field, 0);
  const auto second = twoDigits(field, 3);
  const auto yy = twoDigits(field, 6);
  if (!first || !second || !yy) return {};
  return dayFirst ? defaultWindow(*yy, *second, *first, today)
                  : defaultWindow(*yy, *first, *second, today);
}

BirthReading monthDayFullYear(std::string_view field) {
  const auto month = twoDigits(field, 0);
  const auto day = twoDigits(field, 3);
  const auto year = digitsAt(field, 6, 4);
  if (!month || !day || !year) return {};
  return dated(*year, *month, *day);
}

BirthReading centuryYearMonthDay(std::string_view field) {
  const auto all = digitsAt(field, 0, 8);
  if (!all) return {};
  return dated(*all / 10000, *all / 100 % 100, *all % 100);
}

BirthReading julianDay(std::int64_t day) {
  // 0001-01-01 and 9999-12-31.
  if (day < 1721426 || day > 5373484) return {};
  // Julian day 2440588 is 1970-01-01.
  const stats::CalendarDate date = dateOfUnixDays(day - 2440588);
  return dated(date.year, date.month, date.day);
}

stats::CalendarDate dateOfUnixSeconds(std::int64_t seconds) {
  // Whole days, rounded down for times before 1970.
  std::int64_t days = seconds / 86400;
  // Division truncates toward zero: second -1 gives day 0 with remainder -1, and must become day
  // -1, 1969-12-31.
  if (seconds % 86400 < 0) --days;
  return dateOfUnixDays(days);
}

BirthReading isoBirth(std::string_view text) {
  const auto year = digitsAt(text, 0, 4);
  const auto month = twoDigits(text, 5);
  const auto day = twoDigits(text, 8);
  // The digit checks come first because they prove that ten characters exist, which the indexing
  // and substr(10) rely on.
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return {};
  const std::string_view time = text.substr(10);
  if (!time.empty() && !time.starts_with("T00:00")) return {};
  // Seconds, when present, must be 00 too. An offset right after the minutes, as in
  // "T00:00+12:00", is passed over and does not shift the date.
  if (time.size() > 6 && time[6] == ':' && !time.substr(6).starts_with(":00")) return {};
  return dated(*year, *month, *day);
}

}  // namespace kestrl::user_bases
