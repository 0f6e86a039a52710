#pragma once

#include <string>

namespace kestrl::text {

class Text;

// The text of a single-precision value: a sign or a blank, then at most 7
// significant digits (an eighth digit of 5 or more rounds up), written in
// place (" 12", " .5", "-1") or, outside 10^-7 .. 10^7, in exponent form
// (" 1E+07", " 1.677722E+07"). Either zero gives " 0".
std::string numberBytes(float x);

// The same as a text of the current pool.
Text numberToText(float x);

}  // namespace kestrl::text
