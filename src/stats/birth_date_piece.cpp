/*
 * Wraps the general number reading so that a piece without a digit also counts as unreadable.
 */
#include "stats/birth_date_piece.h"

#include "text/text_to_number.h"

namespace kestrl::stats {

PieceReading readPiece(std::string_view piece) {
  const text::NumberReading reading = text::readNumber(piece);
  if (reading.failure) return {0, false};
  return {reading.value, reading.hasDigit};
}

}  // namespace kestrl::stats
