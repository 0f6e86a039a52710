// Any bytes as a number: read without a crash; a plain decimal number reads
// as the nearest double, as strtod reads it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/text_to_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  using namespace kestrl::text;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const text::NumberReading reading = readNumber(text);
  if (!reading.failure && !std::isfinite(reading.value)) __builtin_trap();

  // Digits with one point and at most 18 significant digits: the value
  // must be what strtod makes of the same digits.
  bool plain = !text.empty() && text.size() <= 18;
  int points = 0;
  for (char c : text) {
    if (c == '.')
      ++points;
    else if (c < '0' || c > '9')
      plain = false;
  }
  if (plain && points <= 1 && text != ".") {
    if (reading.failure || reading.value != std::strtod(text.c_str(), nullptr)) __builtin_trap();
  }
  return 0;
}
