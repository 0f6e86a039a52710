#pragma once

#include <string>

namespace kestrl {

// The Unicode code point of the glyph that code page 437 shows for `byte`,
// including the pictures of bytes 1-31 and 127; byte 0 shows as a blank.
char32_t glyphOf(unsigned char byte);

// The UTF-8 bytes of that glyph.
std::string utf8GlyphOf(unsigned char byte);

}  // namespace kestrl
