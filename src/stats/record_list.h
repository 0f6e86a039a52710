#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrl::stats {

// Record numbers first to last (from 1, first <= last).
struct RecordRange {
  std::int64_t first = 1;
  std::int64_t last = 1;
  friend bool operator==(const RecordRange&, const RecordRange&) = default;
};

// A set of record numbers, as ascending ranges that neither overlap nor
// touch; empty by default.
class RecordList {
 public:
  // Reads a list such as "1,4-6": numbers and ranges "A-B" (A <= B), from 1,
  // joined by commas, in any order, overlapping or not. None when the text
  // is no such list: empty, an empty item, a zero, a sign, a blank, a range
  // running down, a number too large for 64 bits.
  static std::optional<RecordList> read(std::string_view text);

  const std::vector<RecordRange>& ranges() const { return ranges_; }
  bool empty() const { return ranges_.empty(); }
  // How many of the numbers are at most `count`.
  std::int64_t countUpTo(std::int64_t count) const;
  // The highest number; 0 when empty.
  std::int64_t highest() const { return ranges_.empty() ? 0 : ranges_.back().last; }

 private:
  std::vector<RecordRange> ranges_;
};

}  // namespace kestrl::stats
