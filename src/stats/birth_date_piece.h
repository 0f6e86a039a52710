#pragma once

#include <string_view>

namespace kestrl::stats {

// What a two-character piece of a birth date reads as, by Text to number: a
// piece that the reading rejects counts as 0, so that one damaged record
// cannot end the run. It is readable when it holds a number and is not
// rejected.
struct PieceReading {
  double value = 0;
  bool readable = false;
};
PieceReading readPiece(std::string_view piece);
inline double pieceValue(std::string_view piece) { return readPiece(piece).value; }

namespace detail {

// A byte's worth as the first and as the second character of a plain piece:
// a digit its value (times ten for the first), a blank first nothing, and
// any other byte kNotPlain.
inline constexpr unsigned kNotPlain = 0x100;
struct PlainPieceDigits {
  unsigned first[256];
  unsigned second[256];
};
inline constexpr PlainPieceDigits kPlainPieceDigits = [] {
  PlainPieceDigits digits{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool digit = byte >= '0' && byte <= '9';
    digits.first[byte] = digit ? (byte - '0') * 10 : byte == ' ' ? 0 : kNotPlain;
    digits.second[byte] = digit ? byte - '0' : kNotPlain;
  }
  return digits;
}();

}  // namespace detail

// The same for the pieces that need none of the general rules: two digits
// ("08" is 8), or a blank and a digit (" 8" is 8). Gives a value of
// kNotPlain or more for any other piece, which then takes pieceValue.
inline constexpr unsigned kNotPlain = detail::kNotPlain;
inline unsigned plainPieceValue(unsigned char first, unsigned char second) {
  return detail::kPlainPieceDigits.first[first] + detail::kPlainPieceDigits.second[second];
}

}  // namespace kestrl::stats
