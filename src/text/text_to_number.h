#pragma once

#include <optional>
#include <string_view>

#include "base/run_error.h"

namespace kestrl::text {

class Text;

// The outcome of reading a number from a text: its value, or the error that
// the reading ends with (6 Overflow, 13 Type mismatch).
struct NumberReading {
  double value = 0;
  std::optional<ErrorNumber> failure;
  bool hasDigit = false;  // the text held a number, not just 0 for none
};

// Reads the number at the start of `text`: decimal with sign, point and E/D
// exponent, or the &H/&O/& radix forms. A text without a number gives 0.
// Never throws; a rejection is reported in the result.
NumberReading readNumber(std::string_view text);

// The same, for the run: a rejection ends the run with its RunError.
double textToNumber(const Text& text);

}  // namespace kestrl::text
