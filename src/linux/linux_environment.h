#pragma once

#include "host/environment.h"

namespace kestrl::linux {

// The environment of this Linux process.
class LinuxEnvironment final : public host::Environment {
 public:
  std::optional<std::string> variable(std::string_view name) override;
};

}  // namespace kestrl::linux
