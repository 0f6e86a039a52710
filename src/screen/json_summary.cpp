#include "screen/json_summary.h"

#include <cstdio>

#include "labels/group_labels.h"
#include "screen/shown_counts.h"

namespace kestrl::screen {

namespace {

// A JSON string of UTF-8 text: quotes and backslashes escaped, and the
// controls (which a label does not hold) as \u escapes.
std::string quoted(std::string_view text) {
  std::string result = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (static_cast<unsigned char>(c) < 32) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      result += escape;
    } else {
      result += c;
    }
  }
  result += '"';
  return result;
}

std::string numberOrNull(std::optional<int> value) {
  return value ? std::to_string(*value) : std::string("null");
}

}  // namespace

std::string jsonSummary(const SummaryFacts& facts,
                        std::span<const float, stats::AgeGroups::kMostGroups> counts) {
  const stats::AgeGroups groups;
  return jsonSummary(facts, counts, groups, labels::englishLabels(groups));
}

std::string jsonSummary(const SummaryFacts& facts,
                        std::span<const float, stats::AgeGroups::kMostGroups> counts,
                        const stats::AgeGroups& groups, const labels::Labels& labels) {
  std::string out = "{\n";
  out += "  \"program\": " + quoted(facts.program) + ",\n";
  out += "  \"version\": " + quoted(facts.version) + ",\n";
  out += "  \"date\": " + quoted(facts.date) + ",\n";
  out += "  \"records\": " + std::to_string(facts.records) + ",\n";
  out += "  \"leftOut\": " + std::to_string(facts.leftOut) + ",\n";
  out += "  \"unreadableBirthDates\": " + std::to_string(facts.unreadableBirthDates) + ",\n";
  if (!facts.userBase.empty()) {
    out += "  \"userBase\": " + quoted(facts.userBase) + ",\n";
    out += "  \"deleted\": " + std::to_string(facts.deleted) + ",\n";
  }
  out += "  \"hideBelow\": " +
         (facts.hideBelow == 0 ? std::string("null") : std::to_string(facts.hideBelow)) + ",\n";
  out += "  \"groups\": [\n";
  for (int k = 0; k < groups.count(); ++k) {
    const bool last = k + 1 == groups.count();
    const float count = counts[static_cast<std::size_t>(k)];
    const std::string_view label = labels.groups[static_cast<std::size_t>(k)].text;
    out += "    {\"label\": " + quoted(label) + ", \"lower\": " + numberOrNull(groups.lowest(k)) +
           ", \"upper\": " + numberOrNull(groups.highest(k)) + ", \"count\": " +
           (isHidden(count, facts.hideBelow) ? std::string("null")
                                             : std::to_string(static_cast<std::int64_t>(count))) +
           "}" + (last ? "" : ",") + "\n";
  }
  out += "  ]\n}\n";
  return out;
}

}  // namespace kestrl::screen
