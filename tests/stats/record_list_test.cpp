/*
 * Checks what RecordList makes of texts such as 1,4-6: the ranges it reads, the texts it refuses
 * and the count of listed numbers up to a limit. A refused text gives an empty result, so the
 * first test asserts the result before looking inside. The counting test dereferences at once,
 * since its texts are well formed.
 */
#include "stats/record_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrl::stats {
namespace {

TEST(RecordList, ReadsNumbersAndRangesInAnyOrderAsJoinedRanges) {
  struct Case {
    std::string text;
    std::vector<RecordRange> ranges;
  };
  // Neighbours join as well as overlaps: 1-3,4 becomes 1-4, though no number is in both.
  const std::vector<Case> cases = {
      {"1", {{1, 1}}},
      {"1,4-6", {{1, 1}, {4, 6}}},
      {"4-6,1", {{1, 1}, {4, 6}}},
      {"2999-3000,1", {{1, 1}, {2999, 3000}}},
      {"3-3", {{3, 3}}},
      {"1-3,4", {{1, 4}}},
      {"5,1-3,2-6", {{1, 6}}},
      {"7,7,7", {{7, 7}}},
      {"10-20,1-2,12", {{1, 2}, {10, 20}}},
      {"007", {{7, 7}}},
      {"9223372036854775807", {{9223372036854775807, 9223372036854775807}}},
      {"1-9223372036854775807,5", {{1, 9223372036854775807}}},
  };
  for (const Case& c : cases) {
    const auto list = RecordList::read(c.text);
    ASSERT_TRUE(list) << c.text;
    EXPECT_EQ(list->ranges(), c.ranges) << c.text;
    // The expected ranges rise, so the last one ends at the highest number.
    EXPECT_EQ(list->highest(), c.ranges.back().last) << c.text;
  }
}

TEST(RecordList, RefusesWhatIsNoList) {
  // The last two texts go beyond the largest std::int64_t, the first of them by one.
  for (const char* text : {"",
                           ",",
                           "1,",
                           ",1",
                           "1,,2",
                           "0",
                           "0-3",
                           "1-0",
                           "6-4",
                           "-3",
                           "3-",
                           "1--2",
                           "1-2-3",
                           "+1",
                           " 1",
                           "1 ",
                           "1;2",
                           "a",
                           "1a",
                           "0x10",
                           "1.5",
                           "9223372036854775808",
                           "1-99999999999999999999"}) {
    EXPECT_FALSE(RecordList::read(text)) << text;
  }
}

TEST(RecordList, CountsTheNumbersUpToACount) {
  const RecordList list = *RecordList::read("1,4-6,2999-3000");
  // From 6 to 2998 the count stays at 4 (1, 4, 5, 6); 2999 makes it 5.
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
      {0, 0}, {1, 1}, {3, 1}, {4, 2}, {6, 4}, {2998, 4}, {2999, 5}, {3000, 6}, {100000, 6},
  };
  for (const auto& [count, within] : cases) EXPECT_EQ(list.countUpTo(count), within) << count;
  EXPECT_EQ(RecordList().countUpTo(10), 0);
  EXPECT_EQ(RecordList().highest(), 0);
  // The range ends at the largest std::int64_t, where a last + 1 would overflow.
  EXPECT_EQ(RecordList::read("1-9223372036854775807")->countUpTo(9223372036854775807),
            9223372036854775807);
}

}  // namespace
}  // namespace kestrl::stats
