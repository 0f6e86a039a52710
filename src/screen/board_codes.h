#pragma once

#include <string_view>
#include <vector>

namespace kestrl::screen {

// A code in a text that a board acts on.
enum class BoardCode {
  Colour,   // "@X" and two hexadecimal digits
  Macro,    // "@word@": letters, digits, "_" and ":"
  Pipe,     // "|" and two digits, other boards' colours
  ControlA  // byte 1, which begins other boards' colours
};
struct FoundCode {
  BoardCode kind;
  std::string_view text;  // the code, within the text scanned
};

// The board codes in `text`, in order, each one where it begins; a code is
// not looked for inside another.
std::vector<FoundCode> boardCodesIn(std::string_view text);

}  // namespace kestrl::screen
