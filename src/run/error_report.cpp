/*
 * Formats an error's message and address into the fixed array that text() later views.
 */
#include "run/error_report.h"

#include <algorithm>
#include <cstdio>

namespace kestrl::run {

namespace {

constexpr std::string_view kModuleName = "KESTRL  ";

}  // namespace

ReportLine::ReportLine(ErrorNumber number, ErrorSite site) {
  const std::string_view message = errorMessage(number);
  const int length = std::snprintf(
      bytes_.data(), bytes_.size(), "%.*s in module %.*s at address %04X:%04X",
      static_cast<int>(message.size()), message.data(), static_cast<int>(kModuleName.size()),
      kModuleName.data(), static_cast<unsigned>(site.segment), static_cast<unsigned>(site.offset));
  // snprintf returns the length the whole text needs, even when cut: 120 becomes 95, leaving out
  // the terminating null, and a failure gives an empty line.
  length_ = length < 0 ? 0 : std::min(static_cast<std::size_t>(length), bytes_.size() - 1);
}

}  // namespace kestrl::run
