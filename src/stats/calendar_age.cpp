#include "stats/calendar_age.h"

#include <algorithm>

#include "text/ascii.h"

namespace kestrl::stats {

namespace {

int digits(std::string_view text, std::size_t from, std::size_t count) {
  return static_cast<int>(
      text::digitsValue(text.substr(std::min(from, text.size()), count)).value_or(0));
}

}  // namespace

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
