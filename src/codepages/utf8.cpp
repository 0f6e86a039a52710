/*
 * Decodes UTF-8 strictly, one character at a time, and finds the first malformed byte by decoding
 * until that fails.
 */
#include "codepages/utf8.h"

namespace kestrl::codepages {

bool takeUtf8(std::string_view& rest, Utf8Character& character) {
  if (rest.empty()) return false;
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length = 0;
  char32_t point = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    length = 1;
    // 0xC0 and 0xC1 could begin only overlong forms, so they fall through to the refusal below.
    point = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07u;
    least = 0x10000;
  } else {
    return false;
  }
  if (rest.size() < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(rest[i]);
    if ((next & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    point = (point << 6) | (next & 0x3Fu);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
  // `rest` is changed only from here on, so a refusal leaves it whole, which firstBadUtf8() relies
  // on.
  character.point = point;
  character.bytes = rest.substr(0, length);
  rest.remove_prefix(length);
  return true;
}

std::size_t firstBadUtf8(std::string_view text) {
  std::string_view rest = text;
  Utf8Character character;
  while (takeUtf8(rest, character)) {
  }
  return text.size() - rest.size();
}

}  // namespace kestrl::codepages
