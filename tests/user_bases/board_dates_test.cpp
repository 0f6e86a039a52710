#include "user_bases/board_dates.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrl::user_bases {
namespace {

using stats::CalendarDate;

struct Case {
  std::string stored;
  CalendarDate today;
  std::optional<CalendarDate> date;  // none: unreadable
  bool ambiguous = false;
};

void expectReadings(const std::vector<Case>& cases,
                    const std::function<BirthReading(const Case&)>& read) {
  for (const Case& c : cases) {
    const BirthReading reading = read(c);
    EXPECT_EQ(reading.date, c.date) << "'" << c.stored << "' on " << c.today.year;
    if (c.date) {
      EXPECT_EQ(reading.ambiguous, c.ambiguous) << "'" << c.stored << "'";
    }
  }
}

constexpr CalendarDate k2026{2026, 12, 23};
constexpr CalendarDate k2028{2028, 2, 29};
constexpr CalendarDate k2031{2031, 7, 1};

// Synchronet's getage(): its window (19YY unless more than 105 years back),
// the first-number rule over the date setting, CCYYMMDD, impossible and
// empty dates; its age 0 for those is not copied: they do not read.
TEST(BoardDates, Synchronet) {
  const std::vector<Case> monthFirst = {
      {"03/15/61", k2026, CalendarDate{1961, 3, 15}},
      {"12/24/26", k2026, CalendarDate{1926, 12, 24}},        // 99
      {"12/23/26", k2026, CalendarDate{1926, 12, 23}},        // 100 today
      {"09/21/21", k2026, CalendarDate{1921, 9, 21}, true},   // 105 years back: the edge
      {"09/21/21", k2031, CalendarDate{2021, 9, 21}},         // the window has moved
      {"09/24/23", k2028, CalendarDate{1923, 9, 24}, true},
      {"04/01/20", k2026, CalendarDate{2020, 4, 1}, true},    // 106 years back: 20YY
      {"01/25/20", k2028, CalendarDate{2020, 1, 25}},
      {"24/12/99", k2026, CalendarDate{1999, 12, 24}, true},  // day first: over 12
      {"12/24/99", k2026, CalendarDate{1999, 12, 24}},
      {"61/03/15", k2026, CalendarDate{1961, 3, 15}},  // year first: over 31
      {"19611224", k2026, CalendarDate{1961, 12, 24}},
      {"1961", k2026, CalendarDate{1961, 1, 1}},
      {"03/15/1961", k2026, CalendarDate{1961, 3, 15}},
      {"02/30/01", k2026, std::nullopt},  // impossible
      {"19850230", k2026, std::nullopt},
      {"", k2026, std::nullopt},
      {"1899/01/01", k2026, std::nullopt},  // before 1900
      {"13/13/61", k2026, std::nullopt},
      {"03/15", k2026, std::nullopt},
      {"031561", k2026, std::nullopt},
      {"03/15/61/1", k2026, std::nullopt},
      {"999999999/1/1", k2026, std::nullopt},
  };
  expectReadings(monthFirst, [](const Case& c) {
    return synchronetBirth(c.stored, DateOrder::MonthFirst, c.today);
  });
  const std::vector<Case> dayFirst = {
      {"15/03/61", k2026, CalendarDate{1961, 3, 15}},
      {"01/10/25", k2026, CalendarDate{1925, 10, 1}},
      {"10/01/25", k2026, CalendarDate{1925, 1, 10}},
      {"12/24/99", k2026, CalendarDate{1999, 12, 24}, true},  // month first: over 12
  };
  expectReadings(dayFirst, [](const Case& c) {
    return synchronetBirth(c.stored, DateOrder::DayFirst, c.today);
  });
}

// ENiGMA's ISO text: the date as written whatever the offset; another time
// of day is the moment it stored in place of a date it could not take.
TEST(BoardDates, Enigma) {
  const std::vector<Case> cases = {
      {"1961-03-15T00:00:00.000+12:00", k2026, CalendarDate{1961, 3, 15}},
      {"1961-03-15T00:00:00.000-08:00", k2026, CalendarDate{1961, 3, 15}},
      {"2000-02-29T00:00:00.000+13:00", k2026, CalendarDate{2000, 2, 29}},
      {"1961-03-15", k2026, CalendarDate{1961, 3, 15}},
      {"2026-12-23T12:00:13.225+13:00", k2026, std::nullopt},
      {"1961-03-15T00:00:01.000+00:00", k2026, std::nullopt},
      {"1985-02-30T00:00:00.000+00:00", k2026, std::nullopt},
      {"1961/03/15", k2026, std::nullopt},
      {"", k2026, std::nullopt},
      {"Invalid date", k2026, std::nullopt},
  };
  expectReadings(cases, [](const Case& c) { return isoBirth(c.stored); });
}

// Mystic's Julian day numbers: its window was applied at entry, so the
// stored day is the date (02/30/85 was stored as 1985-03-02); 0 is blank.
TEST(BoardDates, MysticJulianDays) {
  struct Day {
    std::int64_t number;
    std::optional<CalendarDate> date;
  };
  const std::vector<Day> days = {
      {2437374, CalendarDate{1961, 3, 15}}, {2461398, CalendarDate{2026, 12, 23}},
      {2451604, CalendarDate{2000, 2, 29}}, {2415021, CalendarDate{1900, 1, 1}},
      {1721426, CalendarDate{1, 1, 1}},     {0, std::nullopt},
      {-5, std::nullopt},                   {5373485, std::nullopt},
  };
  for (const Day& day : days) EXPECT_EQ(julianDay(day.number).date, day.date) << day.number;
}

// Renegade's seconds since 1970 (local midnight and one second, negative
// before 1970).
TEST(BoardDates, RenegadeSeconds) {
  EXPECT_EQ(dateOfUnixSeconds(1), (CalendarDate{1970, 1, 1}));
  EXPECT_EQ(dateOfUnixSeconds(-86399), (CalendarDate{1969, 12, 31}));
  EXPECT_EQ(dateOfUnixSeconds(-277603199), (CalendarDate{1961, 3, 16}));
  EXPECT_EQ(dateOfUnixSeconds(951782401), (CalendarDate{2000, 2, 29}));
  EXPECT_EQ(dateOfUnixSeconds(2085892097), (CalendarDate{2036, 2, 6}));  // 1900's overflow
  EXPECT_EQ(dateOfUnixSeconds(-2146003199), (CalendarDate{1901, 12, 31}));
}

// The boards without a window of their own (Telegard, RemoteAccess, the
// layouts' two-digit years) take the default layout's: an age from 0 to 99.
TEST(BoardDates, TheDefaultWindow) {
  const std::vector<Case> cases = {
      {"03/15/61", k2026, CalendarDate{1961, 3, 15}},
      {"12/24/26", k2026, CalendarDate{1926, 12, 24}, true},  // 99
      {"12/23/26", k2026, CalendarDate{2026, 12, 23}, true},  // 0, as the default layout
      {"11/30/26", k2026, CalendarDate{2026, 11, 30}, true},
      {"10/01/25", k2026, CalendarDate{2025, 10, 1}, true},
      {"10/01/25", k2028, CalendarDate{2025, 10, 1}},
      {"09/21/99", k2026, CalendarDate{1999, 9, 21}},  // Telegard's −73 not copied
      {"02/29/00", k2028, CalendarDate{2000, 2, 29}},
      {"02/30/85", k2026, std::nullopt},
      {"  /  /  ", k2026, std::nullopt},
      {"03-15-6", k2026, std::nullopt},
  };
  expectReadings(cases, [](const Case& c) { return monthDayYear(c.stored, false, c.today); });
  EXPECT_EQ(monthDayYear("15-03-61", true, k2026).date, (CalendarDate{1961, 3, 15}));
  EXPECT_EQ(monthDayFullYear("03/15/1961").date, (CalendarDate{1961, 3, 15}));
  EXPECT_EQ(monthDayFullYear("03/15/61").date, std::nullopt);
  EXPECT_EQ(centuryYearMonthDay("19610315").date, (CalendarDate{1961, 3, 15}));
  EXPECT_EQ(centuryYearMonthDay("1961031").date, std::nullopt);
}

}  // namespace
}  // namespace kestrl::user_bases
