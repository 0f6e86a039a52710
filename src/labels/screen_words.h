#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stats/age_groups.h"

namespace kestrl::labels {

// A word of the screen that a labels file may give.
enum class Word {
  Under,          // the youngest group's label: "{high} and under"
  Between,        // a group's between two edges: "{low} - {high}"
  ScreenBetween,  // the same on the screen, spaced to the box: "{low}   -   {high}"
  Over,           // the oldest group's: "{low} and over"
  Ages,           // the web page's table: its column of groups
  Users,          // and of counts
  CountedOn,      // the page's last line, before the date
  Language,       // the page's language, a tag such as "de"
};
inline constexpr std::size_t kWordCount = 8;

// How a labels file names a word, its English text, and which of "{low}"
// and "{high}" (the group's youngest and oldest age) it is made with.
struct WordKind {
  Word word;
  std::string_view name;
  std::string_view english;
  bool low = false;
  bool high = false;
  bool onScreen = true;  // a text of the screen forms, in the code page
};
inline constexpr std::array<WordKind, kWordCount> kWordKinds = {{
    {Word::Under, "under", "{high} and under", false, true},
    {Word::Between, "between", "{low} - {high}", true, true},
    {Word::ScreenBetween, "screen-between", "{low}   -   {high}", true, true},
    {Word::Over, "over", "{low} and over", true, false},
    {Word::Ages, "ages", "Ages", false, false, false},
    {Word::Users, "users", "Users", false, false, false},
    {Word::CountedOn, "counted-on", "Counted on", false, false, false},
    {Word::Language, "language", "en", false, false, false},
}};

// A text of a labels file, UTF-8, and the line it was on (0: the English
// default).
struct GivenText {
  std::string text;
  int line = 0;
};

// The words of the screen, as a labels file gives them: each word, and
// each group's own label (by default made from its edges with the words).
struct Words {
  std::array<std::optional<GivenText>, kWordCount> words;
  std::array<std::optional<GivenText>, stats::AgeGroups::kMostGroups> groups;

  // The text of `word`: the file's, else for the screen's between the
  // file's between, else English.
  GivenText text(Word word) const;
};

// The label of group k of `groups` made from its edges with `words`'
// under, between (or `screen` between) and over.
GivenText labelFromEdges(const Words& words, const stats::AgeGroups& groups, int k, bool screen);

}  // namespace kestrl::labels
