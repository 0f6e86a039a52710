/*
 * Writes UTF-8 text in a code page's bytes, one character at a time up to the first that cannot be
 * written, and compares a page's glyphs with those of code page 437.
 */
#include "codepages/encoding.h"

#include "codepages/transliteration.h"
#include "codepages/utf8.h"

namespace kestrl::codepages {

EncodedText encodeText(std::string_view utf8, const CodePage& page, bool transliterate) {
  EncodedText encoded;
  std::string_view rest = utf8;
  Utf8Character character;
  for (int column = 1; takeUtf8(rest, character); ++column) {
    if (const auto byte = byteOf(page, character.point)) {
      encoded.bytes += static_cast<char>(*byte);
      continue;
    }
    const std::string_view near = transliterate ? nearestAscii(character.point) : "";
    if (near.empty()) {
      encoded.unheld = Unheld{std::string(character.bytes), character.point, column};
      return encoded;
    }
    // One character may add several bytes ("€" gives "EUR"), yet `column` still moves by one.
    encoded.bytes += near;
    encoded.transliterated = true;
  }
  return encoded;
}

bool showsAlikeAs437(const CodePage& page, unsigned char byte) {
  return glyphOf(page, byte) == glyphOf(codePage437(), byte);
}

}  // namespace kestrl::codepages
