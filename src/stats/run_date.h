#pragma once

#include "text/text.h"

namespace kestrl::stats {

// The date of the run as three two-character texts, cut from "mm-dd-yyyy".
struct RunDate {
  text::Text month;  // characters 1-2
  text::Text day;    // characters 4-5
  text::Text year;   // the last two characters
};

// Cuts the run date from a date text; the pieces are kept for the run.
RunDate runDateFrom(const text::Text& dateText);

}  // namespace kestrl::stats
