#pragma once

#include <string>

#include "base/run_error.h"

namespace kestrl {

// The report line: "<message> in module KESTRL   at address SSSS:OOOO".
std::string reportLine(ErrorNumber number, ErrorSite site);

}  // namespace kestrl
