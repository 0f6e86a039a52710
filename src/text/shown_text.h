#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrl::text {

// A text from a file or the host as it may be shown on a terminal or in a
// log, on one line: control bytes (which could retitle a terminal, hide its
// cursor or begin a new line) as \xNN. These are the C0 controls, DEL, the
// bytes 0x80 to 0x9F (C1 controls to a terminal of 8-bit characters), and
// the UTF-8 encodings of U+0080 to U+009F (C1 controls to a UTF-8 one, as
// \xC2\xNN); every other UTF-8 sequence, and any other byte, is kept.
std::string visible(std::string_view text);

// visible(text) between double quotes.
std::string quoted(std::string_view text);

// How many bytes at the start of `text` visible() keeps as they are, and,
// when none, how many it shows as \xNN (1, or 2 for U+0080 to U+009F).
std::size_t keptLength(std::string_view text);
std::size_t escapedLength(std::string_view text);

// Hands `piece` the pieces of visible(text) in order, each a string_view,
// copying nothing to the heap: for a caller that may have no memory left.
template <typename Piece>
void visiblePieces(std::string_view text, Piece&& piece) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  while (!text.empty()) {
    if (const std::size_t kept = keptLength(text); kept != 0) {
      piece(text.substr(0, kept));
      text.remove_prefix(kept);
      continue;
    }
    const std::size_t escaped = escapedLength(text);
    for (std::size_t i = 0; i < escaped; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const std::array<char, 4> shown = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      piece(std::string_view(shown.data(), shown.size()));
    }
    text.remove_prefix(escaped);
  }
}

}  // namespace kestrl::text
