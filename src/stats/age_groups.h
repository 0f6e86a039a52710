#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "text/ascii.h"

namespace kestrl::stats {

// The age groups of a run: one to twelve, youngest first. Each group holds
// the ages from its lower edge up to below the next group's; the youngest
// is open below and the oldest above. By default the twelve of the display
// screen: 9 and under, 10 - 14, ... 55 - 59, 60 and over.
class AgeGroups {
 public:
  static constexpr int kMostGroups = 12;
  // The edges a run may give are whole ages from 0 to this.
  static constexpr int kOldestEdge = 120;
  // The whole ages a plain birth date gives, 0 to 99.
  static constexpr std::size_t kWholeAges = 100;

  // The twelve groups of the default.
  constexpr AgeGroups() : AgeGroups(kDefaultEdges) {}

  // The groups whose lower edges are `edges` (whole ages from 0 to
  // kOldestEdge, in any order, each as often as wanted): an edge of 0 adds
  // no group, as no age is below it. None when they make more than twelve
  // groups or an edge is out of range.
  static std::optional<AgeGroups> fromEdges(std::span<const int> edges);

  // The group that a number of 1 to kMostGroups written in digits without
  // a leading zero names, as the template's codes and the labels file's
  // names count them ("7"): 0 for the first; none for anything else.
  static constexpr std::optional<int> numbered(std::string_view digits) {
    if (digits.size() > 2 || digits.starts_with('0')) return std::nullopt;
    const std::optional<std::int64_t> number = text::digitsValue(digits);
    if (!number || *number > kMostGroups) return std::nullopt;
    return static_cast<int>(*number) - 1;
  }

  int count() const { return count_; }
  // The youngest age of group k (0 for the youngest group when an edge of
  // 0 closes it below), none when it is open below; the oldest, none when
  // it is open above.
  std::optional<int> lowest(int k) const;
  std::optional<int> highest(int k) const;

  // The group of an age: the last whose lower edge is not above it (ages
  // below every edge, negative ones too, in the youngest).
  int groupOf(float age) const;
  // The same for a whole age from 0 to 99.
  int groupOfWholeAge(unsigned age) const { return ofWholeAge_[age]; }

  // The same groups, whatever the edges they were given by.
  bool operator==(const AgeGroups& other) const;

 private:
  static constexpr std::array<int, 11> kDefaultEdges = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60};

  template <std::size_t N>
  constexpr explicit AgeGroups(const std::array<int, N>& sortedEdges)
      : count_(static_cast<int>(N) + 1) {
    for (std::size_t k = 0; k < N; ++k) edges_[k] = sortedEdges[k];
    fillWholeAges();
  }
  constexpr void fillWholeAges() {
    for (std::size_t age = 0; age < kWholeAges; ++age) {
      unsigned char group = 0;
      while (group + 1 < count_ && static_cast<int>(age) >= edges_[group]) ++group;
      ofWholeAge_[age] = group;
    }
  }

  // The lower edges of groups 1 to count - 1, increasing; `closedBelow`
  // when an edge of 0 was given.
  std::array<int, kMostGroups - 1> edges_{};
  int count_ = 1;
  bool closedBelow_ = false;
  std::array<unsigned char, kWholeAges> ofWholeAge_{};
};

}  // namespace kestrl::stats
