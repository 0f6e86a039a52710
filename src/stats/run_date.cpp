/*
 * Cuts a date text by position: "03-09-2024" gives "03", "09" and "24".
 */
#include "stats/run_date.h"

namespace kestrl::stats {

RunDate runDateFrom(const text::Text& dateText) {
  return RunDate{leftPart(dateText, 2).keep(), middlePart(dateText, 4, 2).keep(),
                 rightPart(dateText, 2).keep()};
}

}  // namespace kestrl::stats
