/*
 * Checks how a list of lowest ages becomes a set of age groups and how an age then finds its
 * group. AgeGroups::fromEdges either refuses the list or starts a group at each distinct edge,
 * with one more below the first edge unless 0 is listed. Two lookups, groupOf for floats and
 * groupOfWholeAge for whole ages under 100, have to agree.
 */
#include "stats/age_groups.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrl::stats {
namespace {

TEST(AgeGroups, TheDefaultIsTheTwelveOfTheScreen) {
  const AgeGroups groups;
  ASSERT_EQ(groups.count(), 12);
  EXPECT_EQ(groups.lowest(0), std::nullopt);
  EXPECT_EQ(groups.highest(0), 9);
  EXPECT_EQ(groups.lowest(1), 10);
  EXPECT_EQ(groups.highest(1), 14);
  EXPECT_EQ(groups.lowest(11), 60);
  EXPECT_EQ(groups.highest(11), std::nullopt);
  const std::vector<int> edges = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60};
  EXPECT_EQ(AgeGroups::fromEdges(edges), groups);
}

TEST(AgeGroups, EdgesSortedMergedAndBounded) {
  const struct {
    std::vector<int> edges;
    // Distinct edges plus one group for the ages below them, less that one when 0 is an edge: {18,
    // 18, 65, 65, 18} leaves 18 and 65, so three groups.
    int count;  // 0: refused
    std::vector<std::pair<float, int>> ages;
  } cases[] = {
      {{13, 18, 25, 35, 50, 65}, 7, {{12, 0}, {13, 1}, {17.9f, 1}, {64, 5}, {65, 6}, {108, 6}}},
      {{65, 13, 50, 18, 35, 25}, 7, {{12, 0}, {13, 1}, {65, 6}}},  // unsorted
      {{18, 18, 65, 65, 18}, 3, {{17, 0}, {18, 1}, {65, 2}}},      // duplicates
      {{0}, 1, {{0, 0}, {99, 0}, {-5, 0}}},                        // one group
      {{0, 18}, 2, {{0, 0}, {17, 0}, {18, 1}}},                    // 0 adds none
      {{18, 120}, 3, {{119, 1}, {120, 2}}},                        // the oldest edge
      {{121}, 0, {}},
      {{-1, 5}, 0, {}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, {{0, 0}, {11, 11}}},  // twelve
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, {}},               // thirteen
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, {{0, 0}}},         // twelve with 0
  };
  for (const auto& c : cases) {
    const std::optional<AgeGroups> groups = AgeGroups::fromEdges(c.edges);
    if (c.count == 0) {
      EXPECT_FALSE(groups) << c.edges.size();
      continue;
    }
    ASSERT_TRUE(groups) << c.edges.front();
    EXPECT_EQ(groups->count(), c.count) << c.edges.front();
    for (const auto& [age, group] : c.ages) {
      EXPECT_EQ(groups->groupOf(age), group) << age;
      // Only whole ages from 0 to 99 go to the second lookup, so 17.9, -5 and 108 skip it. The
      // range is tested before the cast, as a negative float has no defined unsigned value.
      if (age >= 0 && age < 100 && age == static_cast<int>(age)) {
        EXPECT_EQ(groups->groupOfWholeAge(static_cast<unsigned>(age)), group) << age;
      }
    }
  }
}

TEST(AgeGroups, EveryWholeAgeLandsAsTheGeneralRuleSays) {
  // With no edges, or with 100 alone, every whole age falls in group 0.
  const std::vector<std::vector<int>> lists = {{},
                                               {0},
                                               {13, 18, 25, 35, 50, 65},
                                               {1},
                                               {99},
                                               {100},
                                               {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}};
  for (const auto& edges : lists) {
    const AgeGroups groups = *AgeGroups::fromEdges(edges);
    for (unsigned age = 0; age < AgeGroups::kWholeAges; ++age) {
      ASSERT_EQ(groups.groupOfWholeAge(age), groups.groupOf(static_cast<float>(age))) << age;
    }
  }
}

TEST(AgeGroups, EdgesOfZeroCloseTheYoungestBelow) {
  const AgeGroups groups = *AgeGroups::fromEdges(std::vector<int>{0, 18});
  EXPECT_EQ(groups.lowest(0), 0);
  EXPECT_EQ(groups.highest(0), 17);
  EXPECT_EQ(groups.lowest(1), 18);
  // Both lists split at 18, but the youngest group starts at 0 in one and is open in the other, so
  // they differ.
  EXPECT_FALSE(groups == *AgeGroups::fromEdges(std::vector<int>{18}));
}

}  // namespace
}  // namespace kestrl::stats
