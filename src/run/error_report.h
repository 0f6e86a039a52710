#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/run_error.h"

namespace kestrl::run {

// The report line: "<message> in module KESTRL   at address SSSS:OOOO",
// held in place, so that a report needs no memory of its own.
class ReportLine {
 public:
  ReportLine(ErrorNumber number, ErrorSite site);
  std::string_view text() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, 96> bytes_{};
  std::size_t length_ = 0;
};

}  // namespace kestrl::run
