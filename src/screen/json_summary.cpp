/*
 * Builds the JSON summary by appending to one string, keys in a fixed order, with no JSON library
 * behind it. After the facts comes one line for each entry of kAgeGroups, whose age limits the
 * loop works out as it goes. isHidden decides for each count whether its number or null is
 * written.
 */
#include "screen/json_summary.h"

#include "screen/display_screen.h"

namespace kestrl::screen {

namespace {

// The texts here are ASCII without quotes or backslashes; a JSON string is
// then the text in quotes.
std::string quoted(std::string_view text) {
  std::string result = "\"";
  result += text;
  result += '"';
  return result;
}

}  // namespace

std::string jsonSummary(const SummaryFacts& facts,
                        std::span<const float, stats::kAgeGroupCount> counts) {
  std::string out = "{\n";
  out += "  \"program\": " + quoted(facts.program) + ",\n";
  out += "  \"version\": " + quoted(facts.version) + ",\n";
  out += "  \"date\": " + quoted(facts.date) + ",\n";
  out += "  \"records\": " + std::to_string(facts.records) + ",\n";
  out += "  \"leftOut\": " + std::to_string(facts.leftOut) + ",\n";
  out += "  \"unreadableBirthDates\": " + std::to_string(facts.unreadableBirthDates) + ",\n";
  // Both keys come or go together, so "deleted" appears only beside "userBase".
  if (!facts.userBase.empty()) {
    out += "  \"userBase\": " + quoted(facts.userBase) + ",\n";
    out += "  \"deleted\": " + std::to_string(facts.deleted) + ",\n";
  }
  out += "  \"hideBelow\": " +
         (facts.hideBelow == 0 ? std::string("null") : std::to_string(facts.hideBelow)) + ",\n";
  out += "  \"groups\": [\n";
  // upperBound is the first age past a group: a bound of 13 writes "upper" 12 and makes 13 the
  // next group's "lower".
  int lower = 0;
  for (std::size_t k = 0; k < stats::kAgeGroups.size(); ++k) {
    const stats::AgeGroup& group = stats::kAgeGroups[k];
    // JSON allows no comma after the final element.
    const bool last = k + 1 == stats::kAgeGroups.size();
    // With hideBelow 5, a count of 4 becomes null, while 0 and 5 stay numbers.
    const float count = counts[k];
    out += "    {\"label\": " + quoted(group.label()) +
           ", \"lower\": " + (k == 0 ? std::string("null") : std::to_string(lower)) +
           ", \"upper\": " +
           (last ? std::string("null") : std::to_string(static_cast<int>(group.upperBound) - 1)) +
           ", \"count\": " +
           (isHidden(count, facts.hideBelow) ? std::string("null")
                                             : std::to_string(static_cast<std::int64_t>(count))) +
           "}" + (last ? "" : ",") + "\n";
    if (!last) lower = static_cast<int>(group.upperBound);
  }
  out += "  ]\n}\n";
  return out;
}

}  // namespace kestrl::screen
