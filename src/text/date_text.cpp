/*
 * Formats the clock's date with zero padding; the remainders limit each field's digits, so the
 * text fits the buffer.
 */
#include "text/date_text.h"

#include <cstdio>

#include "text/text.h"

namespace kestrl::text {

Text dateText(host::Clock& clock) {
  const host::CivilDate date = clock.today();
  char bytes[16];
  std::snprintf(bytes, sizeof bytes, "%02d-%02d-%04d", date.month % 100, date.day % 100,
                date.year % 10000);
  return Text(bytes);
}

}  // namespace kestrl::text
