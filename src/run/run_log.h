#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/clock.h"
#include "stats/age_groups.h"

namespace kestrl::run {

// What a good run's line of the log says: the records of the user file, how
// many were left out and how many had a birth date that cannot be read,
// and the twelve counts, youngest group first (from 1 to hideBelow - 1 as
// "<K"): "records 3000, left out 0, unreadable 2, counts 4 17 … 101".
std::string countsForLog(std::int64_t records, std::int64_t leftOut, std::int64_t unreadable,
                         std::span<const float, stats::kAgeGroupCount> counts, int hideBelow);

// The one line a run adds to its log (--log=FILE), without its line end:
// the local date and time, the exit status and what the run came to,
// "2026-12-23 04:30:00 status 0: records 3000, …", or after a failure the
// line of the standard error without its "kestrl: ", "2026-12-23 04:30:00
// status 53: /srv/board/KESTRL.CFG: No such file or directory (error 53)".
std::string logLine(const host::LocalTime& when, int status, std::string_view what);

}  // namespace kestrl::run
