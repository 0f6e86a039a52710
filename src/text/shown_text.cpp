#include "text/shown_text.h"

namespace kestrl::text {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Whether the text begins with a UTF-8 C1 control: C2 80 to C2 9F.
bool startsWithUtf8Control(std::string_view text) {
  return utf8Length(text) == 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
         static_cast<unsigned char>(text[1]) < 0xA0;
}

// The length of the piece at the start of `text` that is kept: a printable
// ASCII byte, a UTF-8 sequence of a character from U+00A0 on, or a byte
// from 0xA0 on that begins no such sequence; 0 when it is to be escaped.
std::size_t keptPieceLength(std::string_view text) {
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x80) return byte < 0x20 || byte == 0x7F ? 0 : 1;
  if (startsWithUtf8Control(text)) return 0;
  if (const std::size_t length = utf8Length(text); length != 0) return length;
  return byte <= 0x9F ? 0 : 1;
}

}  // namespace

std::size_t keptLength(std::string_view text) {
  std::size_t kept = 0;
  while (kept < text.size()) {
    const std::size_t piece = keptPieceLength(text.substr(kept));
    if (piece == 0) break;
    kept += piece;
  }
  return kept;
}

std::size_t escapedLength(std::string_view text) {
  if (text.empty()) return 0;
  return startsWithUtf8Control(text) ? 2 : 1;
}

// Built a piece at a time: GCC 12 warns falsely of "+" on short texts at -O3.
std::string visible(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  visiblePieces(text, [&result](std::string_view piece) { result.append(piece); });
  return result;
}

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result.push_back('"');
  result.append(visible(text));
  result.push_back('"');
  return result;
}

}  // namespace kestrl::text
