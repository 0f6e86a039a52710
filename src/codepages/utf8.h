#pragma once

#include <cstddef>
#include <string_view>

namespace kestrl::codepages {

// One character read from UTF-8 text.
struct Utf8Character {
  char32_t point = 0;
  std::string_view bytes;  // its bytes within the text
};

// Reads the character at the start of `rest` and takes it off; false, and
// `rest` as it was, when the bytes there are no well-formed UTF-8 (a stray
// continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF or a sequence cut short), or when `rest` is empty.
bool takeUtf8(std::string_view& rest, Utf8Character& character);

// The offset of the first byte of `text` that is no well-formed UTF-8;
// text.size() when all of it is.
std::size_t firstBadUtf8(std::string_view text);

}  // namespace kestrl::codepages
