#pragma once

#include <string>

namespace kestrl::codepages {
struct CodePage;
}  // namespace kestrl::codepages

namespace kestrl::screen {

// The Unicode code point of the glyph that code page 437 shows for `byte`,
// including the pictures of bytes 1-31 and 127; byte 0 shows as a blank.
char32_t glyphOf(unsigned char byte);

// The UTF-8 bytes of that glyph.
std::string utf8GlyphOf(unsigned char byte);

// What a terminal is given to show `byte`: its glyph in UTF-8 when the
// terminal speaks it, else the byte itself where no terminal takes it for a
// control (32-126, 160-255), else "?". In code page 437, or in `page`.
std::string terminalGlyphOf(unsigned char byte, bool utf8);
std::string terminalGlyphOf(const codepages::CodePage& page, unsigned char byte, bool utf8);

}  // namespace kestrl::screen
