#include "stats/age_buckets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/run_error.h"
#include "stats/run_date.h"
#include "text/text.h"
#include "text/text_pool.h"
#include "text/text_to_number.h"

namespace kestrl::stats {
namespace {

class AgeBucketsTest : public ::testing::Test {
 protected:
  text::TextPool pool;
  text::ScopedTextPool scope{pool};

  // Buckets reset for a run on `runDate` (mm-dd-yyyy).
  static AgeBuckets bucketsOn(const std::string& runDate) {
    AgeBuckets buckets;
    buckets.reset();
    buckets.takeRunDate(runDateFrom(text::Text(runDate)));
    return buckets;
  }

  // A 9-byte birth-date field of these characters, zero bytes after them.
  static std::array<std::byte, 9> fieldOf(const std::string& text) {
    std::array<std::byte, 9> bytes{};
    std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(9, text.size()));
    return bytes;
  }

  // The bucket a birth-date field lands in, in a run on `runDate`.
  int bucketOf(const std::string& field, const std::string& runDate) {
    AgeBuckets buckets = bucketsOn(runDate);
    buckets.countOneUser(fieldOf(field));
    int found = -1;
    for (int k = 0; k < AgeBuckets::kCount; ++k) {
      if (buckets.counter(k) == 1) {
        EXPECT_EQ(found, -1);
        found = k;
      } else {
        EXPECT_EQ(buckets.counter(k), 0);
      }
    }
    EXPECT_EQ(pool.intermediates(), 0);
    return found;
  }
};

TEST_F(AgeBucketsTest, TheRunDateIsCutFromTheDateText) {
  const RunDate date = runDateFrom(text::Text("08-20-1993"));
  EXPECT_EQ(date.month.bytes(), "08");
  EXPECT_EQ(date.day.bytes(), "20");
  EXPECT_EQ(date.year.bytes(), "93");
}

TEST_F(AgeBucketsTest, BoundsAreStrict) {
  const std::vector<std::pair<float, int>> ages = {
      {-50, 0}, {0, 0},  {9, 0},   {9.5f, 0}, {10, 1},  {14, 1},  {14.99f, 1},
      {15, 2},  {20, 3}, {25, 4},  {30, 5},   {35, 6},  {40, 7},  {45, 8},
      {50, 9},  {54, 9}, {55, 10}, {59, 10},  {60, 11}, {99, 11}, {200, 11},
  };
  for (const auto& [age, bucket] : ages) EXPECT_EQ(AgeBuckets().bucketFor(age), bucket) << age;
}

TEST_F(AgeBucketsTest, AgesFromTwoDigitYearsAndTheBirthday) {
  struct Case {
    std::string field;
    std::string runDate;
    int bucket;
  };
  const std::vector<Case> cases = {
      {"03-15-43 ", "08-20-1993", 9},   // 50: the birthday has passed
      {"09-15-43 ", "08-20-1993", 8},   // 49: not yet
      {"08-20-43 ", "08-20-1993", 9},   // the birthday itself
      {"08-21-43 ", "08-20-1993", 8},   // the day after
      {"03-15-61 ", "12-23-2026", 11},  // 65
      {"12-24-26 ", "12-23-2026", 11},  // 99: born in 1926, birthday tomorrow
      {"12-23-26 ", "12-23-2026", 0},   // 0: born today
      {"03-15-50 ", "06-30-2001", 9},   // 51
      {"03-15-46 ", "06-30-2001", 10},  // 55
      {"07-15-46 ", "06-30-2001", 9},   // 54
      {"07/04/61 ", "08-20-1993", 5},   // separators are not looked at
      {"07.04x61 ", "08-20-1993", 5},  {"01-01-84 ", "08-20-1993", 0},  // 9
      {"01-01-83 ", "08-20-1993", 1},                                   // 10
      {"01-01-34 ", "08-20-1993", 10},                                  // 59
      {"01-01-33 ", "08-20-1993", 11},                                  // 60
      {"01-01-.5 ", "01-01-2010", 0},   // 9.5: fractions are not rounded
      {"01-01-1. ", "08-20-1993", 11},  // 92
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bucketOf(c.field, c.runDate), c.bucket) << c.field << " on " << c.runDate;
  }
}

TEST_F(AgeBucketsTest, BlankAndDamagedFieldsCountWithBirthYearZero) {
  const std::string blank(9, ' ');
  const std::string zeros(9, '\0');
  EXPECT_EQ(bucketOf(blank, "08-20-1993"), 11);  // 93
  EXPECT_EQ(bucketOf(zeros, "08-20-1993"), 11);
  EXPECT_EQ(bucketOf(blank, "01-01-2005"), 0);  // 5: a blank month and day take nothing off
  EXPECT_EQ(bucketOf(zeros, "01-01-2005"), 0);
  EXPECT_EQ(bucketOf(blank, "12-23-2026"), 4);  // 26
  // Pieces that are no number count as 0 instead of ending the run.
  EXPECT_EQ(bucketOf("%1-%2-%3 ", "08-20-1993"), 11);
  EXPECT_EQ(bucketOf("03-15-&&x", "08-20-1993"), 11);
  EXPECT_EQ(bucketOf("03-15-6%x", "12-23-2026"), 3);  // "6%" is 6: age 20
}

TEST_F(AgeBucketsTest, CountsAddUpAndResetClears) {
  AgeBuckets buckets = bucketsOn("08-20-1993");
  const auto field = fieldOf("03-15-61 ");
  for (int i = 0; i < 1000; ++i) buckets.countOneUser(field);
  EXPECT_EQ(buckets.counter(5), 1000);
  buckets.reset();
  for (int k = 0; k < AgeBuckets::kCount; ++k) EXPECT_EQ(buckets.counter(k), 0);
  EXPECT_EQ(pool.used(), 0u);  // nothing is left behind by a user
  EXPECT_EQ(pool.intermediates(), 0);
}

// The bucket of a field by the general rules alone: each piece read by Text
// to number (0 when rejected), the age worked out in double precision.
int generalBucketOf(const std::string& field, double runMonth, double runDay, double runYear) {
  auto piece = [&](std::size_t at) {
    const text::NumberReading reading = text::readNumber(std::string_view(field).substr(at, 2));
    return reading.failure ? 0 : reading.value;
  };
  const double month = piece(0), day = piece(3), year = piece(6);
  double age = runYear - year;
  if (runMonth < month || (runMonth == month && runDay < day)) age -= 1;
  if (age < 0) age += 100;
  return AgeBuckets().bucketFor(static_cast<float>(age));
}

TEST_F(AgeBucketsTest, PlainFieldsLandWhereTheGeneralRulesPutThem) {
  // Every run year with dates at the year's ends and middle, against birth
  // years of every plain piece and the months and days about each boundary.
  std::vector<std::string> years;
  for (int y = 0; y < 100; ++y) years.push_back((y < 10 ? "0" : "") + std::to_string(y));
  for (int d = 0; d < 10; ++d) years.push_back(" " + std::to_string(d));
  const std::vector<std::string> months = {"00", "01", "05", "06", "07", "12", "13", "99", " 6"};
  const std::vector<std::string> days = {"00", "01", "14", "15", "16", "31", "99", " 5"};
  for (int runYear = 0; runYear < 100; ++runYear) {
    for (const auto& [runMonth, runDay] : {std::pair{1, 1}, {6, 15}, {12, 31}}) {
      char date[16];
      std::snprintf(date, sizeof date, "%02d-%02d-20%02d", runMonth, runDay, runYear);
      AgeBuckets buckets = bucketsOn(date);
      std::array<float, AgeBuckets::kCount> expected{};
      for (const std::string& month : months) {
        for (const std::string& day : days) {
          for (const std::string& year : years) {
            const std::string field = month + "-" + day + "-" + year + " ";
            buckets.countOneUser(fieldOf(field));
            expected[static_cast<std::size_t>(generalBucketOf(field, runMonth, runDay, runYear))] +=
                1;
          }
        }
      }
      for (int k = 0; k < AgeBuckets::kCount; ++k) {
        ASSERT_EQ(buckets.counter(k), expected[static_cast<std::size_t>(k)])
            << date << " bucket " << k;
      }
    }
  }
}

TEST_F(AgeBucketsTest, AUserNeedsRoomForTheFieldAndItsPieces) {
  AgeBuckets buckets = bucketsOn("08-20-1993");
  const auto field = fieldOf("03-15-61 ");
  // The field takes 12 bytes and each piece 4: 24 are needed, 22 are left.
  const text::Text filler1(std::string(30000, 'f'));
  const text::Text filler2(std::string(30352, 'f'));
  ASSERT_EQ(text::TextPool::kCapacity - pool.used(), 22u);
  try {
    buckets.countOneUser(field);
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), ErrorNumber::OutOfStringSpace);
  }
  EXPECT_EQ(text::TextPool::kCapacity - pool.used(), 22u);
  EXPECT_EQ(buckets.counter(5), 0);
}

}  // namespace
}  // namespace kestrl::stats
