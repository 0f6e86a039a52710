/*
 * Builds the text of a run's log line in two parts: countsForLog puts a good run's figures into
 * words, and logLine sets the moment and exit status before whatever text it is given.
 */
#include "run/run_log.h"

#include <cstdio>

#include "screen/shown_counts.h"

namespace kestrl::run {

std::string countsForLog(std::int64_t records, std::int64_t leftOut, std::int64_t unreadable,
                         std::span<const float> counts, int hideBelow) {
  std::string text = "records " + std::to_string(records) + ", left out " +
                     std::to_string(leftOut) + ", unreadable " + std::to_string(unreadable) +
                     ", counts";
  for (const float count : counts) {
    text += ' ';
    text += screen::shownCount(count, hideBelow);
  }
  return text;
}

std::string logLine(const host::LocalTime& when, int status, std::string_view what) {
  // Only the moment and status pass through this fixed buffer, where snprintf cuts what does not
  // fit; `what` is joined afterwards, so its length has no such limit.
  char moment[64];
  std::snprintf(moment, sizeof moment, "%04d-%02d-%02d %02d:%02d:%02d status %d: ", when.date.year,
                when.date.month, when.date.day, when.hour, when.minute, when.second, status);
  return moment + std::string(what);
}

}  // namespace kestrl::run
