#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "stats/calendar_age.h"
#include "user_bases/user_base_kind.h"

namespace kestrl::user_bases {

// A birth date as a board's file holds it, read the board's way: the full
// date, or none when it cannot be read as one (empty, impossible, the
// board's own mark for "no date"). `ambiguous` when the reading hung on a
// rule a sysop may not expect: a two-digit year near its window, or the
// order of day and month decided by a number over 12 against the setting.
struct BirthReading {
  std::optional<stats::CalendarDate> date;
  bool ambiguous = false;
};

// The default layout's two-digit window, for the boards without one of
// their own: the year ending in `yy` that gives an age from 0 to 99 on
// `today` (so a birthday later this year of the run's own two digits is a
// century back).
BirthReading defaultWindow(int yy, int month, int day, const stats::CalendarDate& today);

// Synchronet's birth field (user.tab field 13): CCYYMMDD or CCYY without
// separators; else three numbers in the order of the setting, unless the
// first is over 31 (year first) or over 12 (day first) or the second over 12
// (month first). A two-digit year is 19YY unless that is more than 105 years
// before today's year, then 20YY. Years before 1900 cannot be read.
BirthReading synchronetBirth(std::string_view field, DateOrder order,
                             const stats::CalendarDate& today);

// Two digits at `field[at]` and `field[at + 1]`; none for anything else.
std::optional<int> twoDigits(std::string_view field, std::size_t at);

// "MM?DD?YY" (or "DD?MM?YY" with `dayFirst`) with the default window, and
// "MM?DD?YYYY": the digits by position, the separators not looked at.
BirthReading monthDayYear(std::string_view field, bool dayFirst, const stats::CalendarDate& today);
BirthReading monthDayFullYear(std::string_view field);
// "CCYYMMDD", eight digits.
BirthReading centuryYearMonthDay(std::string_view field);

// A Julian day number (2437374 is 1961-03-15); 0 and what lies outside the
// years 1 to 9999 cannot be read.
BirthReading julianDay(std::int64_t day);
// Seconds since 1970-01-01 as a date, the day they fall in.
stats::CalendarDate dateOfUnixSeconds(std::int64_t seconds);

// ENiGMA's ISO-8601 text, "1961-03-15T00:00:00.000+12:00": the date as
// written, at local midnight. Another time of day is the moment the board
// stored in place of a date it could not take, which is no birth.
BirthReading isoBirth(std::string_view text);

}  // namespace kestrl::user_bases
