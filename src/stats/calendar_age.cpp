#include "stats/calendar_age.h"

namespace kestrl::stats {

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int digits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count && i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

bool isCalendarDate(const CalendarDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= daysIn(date.year, date.month);
}

std::optional<int> calendarAge(const CalendarDate& birth, const CalendarDate& today) {
  if (!isCalendarDate(birth) || birth > today) return std::nullopt;
  int age = today.year - birth.year;
  // Month and day compared as one number; a 29 February birthday is
  // reached on 1 March of a common year, as the calendar has no 29th then.
  if (today.month * 100 + today.day < birth.month * 100 + birth.day) --age;
  return age;
}

CalendarDate calendarDateOfRun(std::string_view dateText) {
  return {digits(dateText, 6, 4), digits(dateText, 0, 2), digits(dateText, 3, 2)};
}

}  // namespace kestrl::stats
