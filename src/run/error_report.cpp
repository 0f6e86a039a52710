#include "run/error_report.h"

#include <cstdio>

namespace kestrl {

namespace {

constexpr std::string_view kModuleName = "KESTRL  ";

}  // namespace

std::string reportLine(ErrorNumber number, ErrorSite site) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", site.segment, site.offset);
  std::string line(errorMessage(number));
  line += " in module ";
  line += kModuleName;
  line += " at address ";
  line += address;
  return line;
}

}  // namespace kestrl
