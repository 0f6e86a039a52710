#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "stats/age_groups.h"

namespace kestrl::labels {
struct Labels;
}  // namespace kestrl::labels

namespace kestrl::screen {

// What the summary tells.
struct SummaryFacts {
  std::string_view program;  // "kestrl"
  std::string_view version;  // "1.2", the build's
  std::string_view date;     // the run's, "YYYY-MM-DD"
  std::int64_t records = 0;
  std::int64_t leftOut = 0;  // of the records, those not counted
  std::int64_t unreadableBirthDates = 0;
  int hideBelow = 0;  // 0 when no count is hidden
  // Another board's user base: its kind ("synchronet") and the users it
  // marks deleted, not counted; empty for the default layout.
  std::string_view userBase;
  std::int64_t deleted = 0;
};

// The counts as one JSON object, its keys always in this order: "program",
// "version", "date", "records", "leftOut", "unreadableBirthDates", then for
// another board's user base "userBase" and "deleted", "hideBelow" (null
// when nothing is hidden) and "groups", the age groups youngest first, each
// with "label" (its UTF-8 label), "lower" and "upper" (the youngest and
// oldest age in it, null at the open ends) and "count" (null when hidden).
// Ends in a newline. The twelve groups of the default with their English
// labels, or `groups` with `labels`.
std::string jsonSummary(const SummaryFacts& facts,
                        std::span<const float, stats::AgeGroups::kMostGroups> counts);
std::string jsonSummary(const SummaryFacts& facts,
                        std::span<const float, stats::AgeGroups::kMostGroups> counts,
                        const stats::AgeGroups& groups, const labels::Labels& labels);

}  // namespace kestrl::screen
