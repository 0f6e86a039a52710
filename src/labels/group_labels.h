#pragma once

#include <string>
#include <vector>

#include "labels/screen_words.h"

namespace kestrl::codepages {
struct CodePage;
}  // namespace kestrl::codepages

namespace kestrl::labels {

// A group's label, in the two forms it is shown in.
struct GroupLabel {
  std::string text;    // UTF-8: the web page's table, the JSON summary, the check
  std::string screen;  // in the run's code page: the display screen and its forms
};

// The run's labels and the words of the web page.
struct Labels {
  std::vector<GroupLabel> groups;  // one per age group, youngest first
  std::string ages;                // UTF-8, the web page's
  std::string users;
  std::string countedOn;
  std::string language;
  // Some letter of a label was written as the ASCII nearest to it.
  bool transliterated = false;
};

// The labels, or the first text whose character the code page cannot hold.
struct MadeLabels {
  Labels labels;
  // "line 4: 'ł' is not in code page 437 ...": one sentence, naming the
  // character and the labels file's line; empty when every text is held.
  std::string mistake;
};

// The labels of `groups`: each group's own from `words`, else made from
// its edges; their screen forms in `page`, with `transliterate` a
// character the page cannot hold as the ASCII nearest to it.
MadeLabels makeLabels(const Words& words, const stats::AgeGroups& groups,
                      const codepages::CodePage& page, bool transliterate);

// The English labels of `groups`, in code page 437.
Labels englishLabels(const stats::AgeGroups& groups);

}  // namespace kestrl::labels
