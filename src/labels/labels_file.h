#pragma once

#include <string>
#include <string_view>

#include "labels/screen_words.h"

namespace kestrl::labels {

// What a labels file gives, or the first mistake in it.
struct LabelsFile {
  Words words;
  // "line 4: ...", one sentence; empty when the file reads.
  std::string mistake;
};

// Reads a labels file: UTF-8 (a byte-order mark before it is passed over),
// lines ending in LF or CR LF, each empty, a comment beginning with "#", or
// NAME=TEXT, NAME one of group1 to group12 (a group's own label) or a word
// of kWordKinds, TEXT without the blanks around it (empty: not given). A
// mistake: a name not known or given twice, bytes that are no UTF-8, a
// control character, in a text of the screen "@" or "|" (which begin board
// codes), a placeholder in braces other than the word's own or one of them
// missing, a language that is no tag of letters, digits and "-".
LabelsFile readLabelsFile(std::string_view bytes);

// The names a labels file may give, for a mistake's words:
// "group1 to group12, under, between, ...".
std::string labelNames();

}  // namespace kestrl::labels
