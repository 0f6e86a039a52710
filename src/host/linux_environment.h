#pragma once

#include "base/environment.h"

namespace kestrl::host {

// The environment of this Linux process.
class LinuxEnvironment final : public Environment {
 public:
  std::optional<std::string> variable(std::string_view name) override;
};

}  // namespace kestrl::host
