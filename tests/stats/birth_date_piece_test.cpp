#include "stats/birth_date_piece.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text_to_number.h"

namespace kestrl::stats {
namespace {

// Every two-byte piece there is: a piece that the direct reading takes reads
// as the general Text to number reads it, and every other piece is left to
// the general reading, which counts a rejected piece as 0.
TEST(BirthDatePiece, EveryTwoBytePieceReadsAsTheGeneralReadingReadsIt) {
  int plain = 0;
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      const std::string piece{static_cast<char>(first), static_cast<char>(second)};
      const text::NumberReading general = text::readNumber(piece);
      const unsigned direct =
          plainPieceValue(static_cast<unsigned char>(first), static_cast<unsigned char>(second));
      if (direct < kNotPlain) {
        ++plain;
        ASSERT_FALSE(general.failure) << first << " " << second;
        ASSERT_EQ(static_cast<double>(direct), general.value) << first << " " << second;
      }
      ASSERT_EQ(pieceValue(piece), general.failure ? 0 : general.value) << first << " " << second;
    }
  }
  // 00 to 99, and a blank before each digit.
  EXPECT_EQ(plain, 110);
}

}  // namespace
}  // namespace kestrl::stats
