// Any float as text: at most 14 characters, read back within the rounding
// of 7 significant digits.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/number_to_text.h"
#include "text/text_to_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  using namespace kestrl::text;
  // Only four-byte inputs count, so each one is exactly one float bit pattern.
  if (size != sizeof(std::uint32_t)) return 0;
  std::uint32_t bits;
  std::memcpy(&bits, data, sizeof bits);
  const float x = std::bit_cast<float>(bits);
  if (!std::isfinite(x)) return 0;
  const std::string text = numberBytes(x);
  if (text.size() > 14 || (text[0] != ' ' && text[0] != '-')) __builtin_trap();
  const text::NumberReading back = readNumber(text);
  if (back.failure) __builtin_trap();
  const double error = std::fabs(back.value - static_cast<double>(x));
  // Rounding to 7 digits is off by at most half a step of the last: near 1.000000 the step is
  // 1e-6, so 5e-7 relative. The extra digits leave room for double arithmetic. For zero the bound
  // is 0, so it must read back exactly.
  if (error > 5.0000001e-7 * std::fabs(static_cast<double>(x))) __builtin_trap();
  return 0;
}
