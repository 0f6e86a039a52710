#include "text/whole_number.h"

#include <cmath>
#include <limits>

#include "base/run_error.h"

namespace kestrl::text {

namespace {

// Rounds to the nearest whole number, halves to even: adding and taking
// away 2^52 leaves no fraction bits, and the hardware rounds that sum to
// nearest-even. Values of 2^52 and more are whole already.
double roundHalfEven(double value) {
  constexpr double kNoFractionBits = 4503599627370496.0;  // 2^52
  const double magnitude = std::fabs(value);
  if (!(magnitude < kNoFractionBits)) return value;
  return std::copysign((magnitude + kNoFractionBits) - kNoFractionBits, value);
}

template <typename Whole>
Whole roundToWhole(double value) {
  const double rounded = roundHalfEven(value);
  if (!(rounded >= std::numeric_limits<Whole>::min() &&
        rounded <= std::numeric_limits<Whole>::max())) {
    throw RunError(ErrorNumber::Overflow);
  }
  return static_cast<Whole>(rounded);
}

}  // namespace

std::int16_t wholeNumber16(double value) { return roundToWhole<std::int16_t>(value); }

std::int32_t wholeNumber32(double value) { return roundToWhole<std::int32_t>(value); }

}  // namespace kestrl::text
