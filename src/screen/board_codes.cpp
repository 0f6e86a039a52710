/*
 * Scans a text once from left to right, trying each kind of code at the current position and
 * stepping past the whole of a match. The codes found are views into the caller's text, which must
 * outlive them.
 */
#include "screen/board_codes.h"

#include "text/ascii.h"

namespace kestrl::screen {

namespace {

// Capitals only: "@X0f" is no colour code.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool isMacroLetter(char c) {
  return text::isAsciiLetter(c) || text::isAsciiDigit(c) || c == '_' || c == ':';
}

}  // namespace

std::vector<FoundCode> boardCodesIn(std::string_view text) {
  std::vector<FoundCode> codes;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    // Tried before the macro, so "@X0F@" gives the colour "@X0F" and its last "@" is scanned
    // afresh.
    if (rest.size() >= 4 && rest.starts_with("@X") && isHexDigit(rest[2]) && isHexDigit(rest[3])) {
      codes.push_back({BoardCode::Colour, rest.substr(0, 4)});
      i += 4;
      continue;
    }
    if (rest.front() == '@') {
      std::size_t end = 1;
      while (end < rest.size() && isMacroLetter(rest[end])) ++end;
      // At least one letter is needed, so "@@" is no macro. An unclosed "@" is passed by one byte
      // only: in "@a b@c@" the scan still finds "@c@".
      if (end > 1 && end < rest.size() && rest[end] == '@') {
        codes.push_back({BoardCode::Macro, rest.substr(0, end + 1)});
        i += end + 1;
        continue;
      }
    }
    if (rest.size() >= 3 && rest.front() == '|' && text::isAsciiDigit(rest[1]) &&
        text::isAsciiDigit(rest[2])) {
      codes.push_back({BoardCode::Pipe, rest.substr(0, 3)});
      i += 3;
      continue;
    }
    if (rest.front() == '\x01') codes.push_back({BoardCode::ControlA, rest.substr(0, 1)});
    ++i;
  }
  return codes;
}

}  // namespace kestrl::screen
