#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrl::codepages {

// A DOS code page: one byte a character. Bytes 32 to 126 are ASCII in
// every one of them; bytes 1 to 31 and 127 show the same pictures (faces,
// card suits, arrows) and byte 0 a blank; bytes 128 to 255 are the page's
// own, `high` giving each one's Unicode code point (0 where the page has
// none).
struct CodePage {
  int number;                  // 437, 850 ...
  std::string_view sauceFont;  // the SAUCE record's font: "IBM VGA 850"
  const std::array<char16_t, 128>* high;
};

// The code page of that number, or none when kestrl does not know it.
const CodePage* codePageNumbered(int number);
// Code page 437, the PC's own and the one boards assume.
const CodePage& codePage437();
// The numbers of the code pages kestrl knows, in increasing order.
std::span<const int> knownCodePages();

// The character that `page` shows for `byte`, pictures of the controls
// included, as a code point (a blank for byte 0 and for a byte the page
// leaves undefined).
char32_t glyphOf(const CodePage& page, unsigned char byte);
// The same in UTF-8.
std::string utf8GlyphOf(const CodePage& page, unsigned char byte);

// The byte that shows `character` in `page`: the character itself from 32
// to 126, else the page's byte for it; none for the controls (below 32 and
// 127, whose bytes a board or a terminal acts on) and for a character the
// page cannot hold.
std::optional<unsigned char> byteOf(const CodePage& page, char32_t character);

// Appends the UTF-8 bytes of `character`.
void appendUtf8(std::string& out, char32_t character);

}  // namespace kestrl::codepages
