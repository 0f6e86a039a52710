#include "stats/birth_date_piece.h"

#include "text/text_to_number.h"

namespace kestrl {

double pieceValue(std::string_view piece) {
  const NumberReading reading = readNumber(piece);
  return reading.failure ? 0 : reading.value;
}

}  // namespace kestrl
