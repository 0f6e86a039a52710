#pragma once

#include "host/environment.h"

namespace kestrl::windows {

// The process's environment variables, in UTF-8.
class WindowsEnvironment final : public host::Environment {
 public:
  std::optional<std::string> variable(std::string_view name) override;
};

}  // namespace kestrl::windows
