/*
 * Checks ages worked out from full calendar dates, the reading of the run's date from its text,
 * and the tallies that take such ages. calendarAge yields a number or nothing; AgeBuckets then
 * counts a known age in a group, while unreadable and deleted users go to tallies of their own
 * that reset() clears as well.
 */
#include "stats/calendar_age.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "stats/age_buckets.h"

namespace kestrl::stats {
namespace {

TEST(CalendarAge, TheBirthdayCountsOnItsDayAndTwentyNinthFebruaryOnFirstMarch) {
  struct Case {
    CalendarDate birth, today;
    // Empty when the birth date is no real day or lies after today. An age of 0 is a valid answer,
    // so it can't stand for that.
    std::optional<int> age;
  };
  const std::vector<Case> cases = {
      {{1961, 3, 15}, {2026, 12, 23}, 65},
      {{1926, 12, 23}, {2026, 12, 23}, 100},  // the birthday today
      {{1926, 12, 24}, {2026, 12, 23}, 99},   // tomorrow
      {{2000, 2, 29}, {2027, 2, 28}, 26},     // a common year: not yet
      {{2000, 2, 29}, {2027, 3, 1}, 27},
      {{2000, 2, 29}, {2028, 2, 29}, 28},
      {{2026, 12, 23}, {2026, 12, 23}, 0},
      {{2026, 12, 24}, {2026, 12, 23}, std::nullopt},  // after today: no birth
      {{1985, 2, 30}, {2026, 12, 23}, std::nullopt},   // no such day
      {{2001, 2, 29}, {2026, 12, 23}, std::nullopt},
      {{1970, 4, 31}, {2026, 12, 23}, std::nullopt},
      {{1990, 13, 1}, {2026, 12, 23}, std::nullopt},
      {{0, 1, 1}, {2026, 12, 23}, std::nullopt},
      {{1900, 2, 29}, {2026, 12, 23}, std::nullopt},  // 1900 was no leap year
      {{2000, 2, 29}, {2026, 12, 23}, 26},            // 2000 was
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calendarAge(c.birth, c.today), c.age)
        << c.birth.year << "-" << c.birth.month << "-" << c.birth.day;
  }
}

TEST(CalendarAge, TheRunsDateComesFromItsDateText) {
  EXPECT_EQ(calendarDateOfRun("12-23-2026"), (CalendarDate{2026, 12, 23}));
  EXPECT_EQ(calendarDateOfRun("02-29-2028"), (CalendarDate{2028, 2, 29}));
}

TEST(CalendarAge, AKnownAgeCountsInItsGroupAndUnreadableAndDeletedInNone) {
  AgeBuckets buckets;
  buckets.reset();
  for (int age : {0, 9, 10, 14, 15, 59, 60, 110}) buckets.countAge(age);
  buckets.countUnreadable();
  buckets.countDeleted();
  buckets.countDeleted();
  // 0 and 9 share group 0, 10 and 14 group 1, 15 opens group 2, 59 is in group 10, and 60 and 110
  // in group 11. The three users without an age add nothing here.
  const std::array<float, 12> expected = {2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2};
  EXPECT_EQ(buckets.counters(), expected);
  EXPECT_EQ(buckets.unreadableBirthDates(), 1);
  EXPECT_EQ(buckets.deletedUsers(), 2);
  buckets.reset();
  EXPECT_EQ(buckets.deletedUsers(), 0);
  EXPECT_EQ(buckets.unreadableBirthDates(), 0);
}

}  // namespace
}  // namespace kestrl::stats
