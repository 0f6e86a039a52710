#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace kestrl::stats {

// One age group: the ages at or above the bound of the group before it and
// below its own. Its label is `first` alone ("9 and under"), or, for a group
// of five years, `first` and `last` joined by a dash ("10 - 14"), which each
// form of the label spaces its own way.
struct AgeGroup {
  float upperBound;
  std::string_view first;
  std::string_view last;  // empty when `first` is the whole label

  // The label as the reports and the web page give it: "9 and under",
  // "10 - 14". (The display screen spaces its own.)
  std::string label() const {
    std::string text(first);
    if (!last.empty()) text.append(" - ").append(last);
    return text;
  }
};

// The twelve age groups, youngest first: the only source of their bounds
// and labels.
inline constexpr std::array<AgeGroup, 12> kAgeGroups = {{
    {10, "9 and under", ""},
    {15, "10", "14"},
    {20, "15", "19"},
    {25, "20", "24"},
    {30, "25", "29"},
    {35, "30", "34"},
    {40, "35", "39"},
    {45, "40", "44"},
    {50, "45", "49"},
    {55, "50", "54"},
    {60, "55", "59"},
    {std::numeric_limits<float>::infinity(), "60 and over", ""},
}};
inline constexpr int kAgeGroupCount = static_cast<int>(kAgeGroups.size());

namespace detail {

constexpr bool namesAge(std::string_view text, int age) {
  return text.size() == 2 && text[0] == '0' + age / 10 && text[1] == '0' + age % 10;
}

// The labels say the bounds: a five-year group runs from the bound before
// it to one below its own, and the open-ended groups are the first and last.
constexpr bool labelsSayTheBounds() {
  for (std::size_t k = 1; k + 1 < kAgeGroups.size(); ++k) {
    const int low = static_cast<int>(kAgeGroups[k - 1].upperBound);
    const int high = static_cast<int>(kAgeGroups[k].upperBound) - 1;
    if (!namesAge(kAgeGroups[k].first, low) || !namesAge(kAgeGroups[k].last, high)) return false;
  }
  return kAgeGroups.front().last.empty() && kAgeGroups.back().last.empty() &&
         kAgeGroups.front().first.starts_with("9 ") && kAgeGroups.back().first.starts_with("60 ") &&
         static_cast<int>(kAgeGroups[kAgeGroups.size() - 2].upperBound) == 60;
}
static_assert(labelsSayTheBounds());

}  // namespace detail

}  // namespace kestrl::stats
