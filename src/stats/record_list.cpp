/*
 * Reads a comma-separated text into ranges, sorts them by first number and merges them, so that
 * countUpTo() can add up their lengths without counting a number twice and stop at the first range
 * past its limit.
 */
#include "stats/record_list.h"

#include <algorithm>

#include "text/ascii.h"

namespace kestrl::stats {

namespace {

// A record number: digits only, not 0.
std::optional<std::int64_t> numberOf(std::string_view digits) {
  const std::optional<std::int64_t> number = text::digitsValue(digits);
  if (!number || *number < 1) return std::nullopt;
  return number;
}

}  // namespace

std::optional<RecordList> RecordList::read(std::string_view text) {
  std::vector<RecordRange> items;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma, npos takes all the remaining text.
    const std::string_view item = text.substr(0, comma);
    const std::size_t dash = item.find('-');
    const auto first = numberOf(item.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : numberOf(item.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    items.push_back({*first, *last});
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  std::sort(items.begin(), items.end(),
            [](const RecordRange& a, const RecordRange& b) { return a.first < b.first; });
  RecordList list;
  // The merge test takes 1 from `first`, which is at least 1, as adding 1 to the largest `last`
  // would overflow.
  for (const RecordRange& item : items) {
    // Ranges that overlap or touch become one ("1-3,4" is "1-4").
    if (!list.ranges_.empty() && item.first - 1 <= list.ranges_.back().last) {
      // The earlier range may reach further: "1-9,2-3" stays 1-9.
      list.ranges_.back().last = std::max(list.ranges_.back().last, item.last);
    } else {
      list.ranges_.push_back(item);
    }
  }
  return list;
}

std::int64_t RecordList::countUpTo(std::int64_t count) const {
  std::int64_t within = 0;
  for (const RecordRange& range : ranges_) {
    if (range.first > count) break;
    // For 1-4 and 8-20, a count of 10 gives 4 + 3 = 7.
    within += std::min(range.last, count) - range.first + 1;
  }
  return within;
}

}  // namespace kestrl::stats
