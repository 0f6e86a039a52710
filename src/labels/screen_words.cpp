/*
 * Finds a word's text, falling back from the file's to the English one, and puts a group's edge
 * ages in place of the braces.
 */
#include "labels/screen_words.h"

namespace kestrl::labels {

namespace {

void replaceAll(std::string& text, std::string_view placeholder, int value) {
  const std::string number = std::to_string(value);
  // The search goes on behind the number just written, whose length may differ from the
  // placeholder's.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + number.size())) {
    text.replace(at, placeholder.size(), number);
  }
}

}  // namespace

GivenText Words::text(Word word) const {
  const auto& given = words[static_cast<std::size_t>(word)];
  if (given) return *given;
  if (word == Word::ScreenBetween) {
    if (const auto& between = words[static_cast<std::size_t>(Word::Between)]) return *between;
  }
  return {std::string(kWordKinds[static_cast<std::size_t>(word)].english), 0};
}

GivenText labelFromEdges(const Words& words, const stats::AgeGroups& groups, int k, bool screen) {
  const std::optional<int> low = groups.lowest(k);
  const std::optional<int> high = groups.highest(k);
  // A missing upper edge is tested first, so a group with neither edge reads "0 and over" in
  // English; 18 and 24 give "18 - 24".
  GivenText label = !high    ? words.text(Word::Over)
                    : !low   ? words.text(Word::Under)
                    : screen ? words.text(Word::ScreenBetween)
                             : words.text(Word::Between);
  replaceAll(label.text, "{low}", low.value_or(0));
  if (high) replaceAll(label.text, "{high}", *high);
  return label;
}

}  // namespace kestrl::labels
