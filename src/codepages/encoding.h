#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codepages/code_pages.h"

namespace kestrl::codepages {

// A character that a code page cannot hold.
struct Unheld {
  std::string character;  // its UTF-8 bytes
  char32_t point = 0;
  int column = 0;  // its place in the text, in characters from 1
};

// A UTF-8 text in the bytes of a code page.
struct EncodedText {
  std::string bytes;
  // The first character `page` cannot hold (with transliteration, one that
  // has no ASCII near it either); `bytes` is then incomplete.
  std::optional<Unheld> unheld;
  // Some character was written as the ASCII nearest to it.
  bool transliterated = false;
};

// `utf8` (well-formed; see codepages/utf8.h) in the bytes of `page`: each
// character the byte that shows it; with `transliterate`, one the page
// cannot hold as the ASCII nearest to it. A control character is never
// held.
EncodedText encodeText(std::string_view utf8, const CodePage& page, bool transliterate);

// Whether a board that takes its screens for code page 437 and converts
// them for its callers (to UTF-8, say) shows `byte` of `page` as `page`
// shows it.
bool showsAlikeAs437(const CodePage& page, unsigned char byte);

}  // namespace kestrl::codepages
