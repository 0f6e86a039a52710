#pragma once

#include <string>
#include <string_view>

#include "run/run_error.h"

namespace kestrl {

// The fixed message of an error number, "File not found" for 53.
std::string_view errorMessage(ErrorNumber number);

// The report line: "<message> in module KESTRL   at address SSSS:OOOO".
std::string reportLine(ErrorNumber number, ErrorSite site);

}  // namespace kestrl
