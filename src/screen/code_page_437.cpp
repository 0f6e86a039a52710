/*
 * Looks up a byte's glyph through the code page functions, with code page 437 where the caller
 * names no page.
 */
#include "screen/code_page_437.h"

#include "codepages/code_pages.h"

namespace kestrl::screen {

char32_t glyphOf(unsigned char byte) { return codepages::glyphOf(codepages::codePage437(), byte); }

std::string utf8GlyphOf(unsigned char byte) {
  return codepages::utf8GlyphOf(codepages::codePage437(), byte);
}

std::string terminalGlyphOf(unsigned char byte, bool utf8) {
  return terminalGlyphOf(codepages::codePage437(), byte, utf8);
}

std::string terminalGlyphOf(const codepages::CodePage& page, unsigned char byte, bool utf8) {
  if (utf8) return codepages::utf8GlyphOf(page, byte);
  // Bytes 128-159 are controls in the ISO 8859 sets, so they give "?" as 0-31 and 127 do; `page`
  // plays no part here.
  const bool printable = (byte >= 32 && byte < 127) || byte >= 160;
  return std::string(1, printable ? static_cast<char>(byte) : '?');
}

}  // namespace kestrl::screen
