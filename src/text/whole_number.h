#pragma once

#include <cstdint>

namespace kestrl::text {

// Rounds to the nearest whole number, halfway values to the even neighbour
// (24.5 gives 24, 25.5 gives 26). RunError 6 outside the width's range.
std::int16_t wholeNumber16(double value);
std::int32_t wholeNumber32(double value);

}  // namespace kestrl::text
