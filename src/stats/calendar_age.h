#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace kestrl::stats {

// A day of the Gregorian calendar, as a user base other than the default
// layout stores a birth date: a full year, a month and a day.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the month's last day
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// Whether the date is a day of the calendar: years 1 to 9999, months 1 to
// 12, days up to the month's last (29 February in leap years alone).
inline bool isCalendarDate(const CalendarDate& date) {
  constexpr int kDays[] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > kDays[date.month]) {
    return false;
  }
  // 29 February of a common year.
  return date.month != 2 || date.day != 29 ||
         (date.year % 4 == 0 && (date.year % 100 != 0 || date.year % 400 == 0));
}

// The calendar age on `today` of someone born on `birth`: the years
// between, less one until the birthday of the year (29 February's is 1
// March in a common year). None when `birth` is no calendar date or lies
// after `today`: such a date cannot be a birth.
std::optional<int> calendarAge(const CalendarDate& birth, const CalendarDate& today);

// The run's date from its date text "mm-dd-yyyy" (text/date_text.h).
CalendarDate calendarDateOfRun(std::string_view dateText);

}  // namespace kestrl::stats
