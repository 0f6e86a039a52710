#include "text/whole_number.h"

#include <cmath>
#include <limits>

#include "run/run_error.h"

namespace kestrl {

namespace {

template <typename Whole>
Whole roundToWhole(double value) {
  // nearbyint rounds in the current mode, which is to-nearest-even.
  const double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<Whole>::min() &&
        rounded <= std::numeric_limits<Whole>::max())) {
    throw RunError(ErrorNumber::Overflow);
  }
  return static_cast<Whole>(rounded);
}

}  // namespace

std::int16_t wholeNumber16(double value) { return roundToWhole<std::int16_t>(value); }

std::int32_t wholeNumber32(double value) { return roundToWhole<std::int32_t>(value); }

}  // namespace kestrl
