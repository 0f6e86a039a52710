#pragma once

#include "text/text.h"

namespace kestrl {

// The date of the run as three two-character texts, cut from "mm-dd-yyyy".
struct RunDate {
  Text month;  // characters 1-2
  Text day;    // characters 4-5
  Text year;   // the last two characters
};

// Cuts the run date from a date text; the pieces are kept for the run.
RunDate runDateFrom(const Text& dateText);

}  // namespace kestrl
