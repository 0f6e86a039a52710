#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrl::host {

// The process's environment variables, read once at the top of the run.
class Environment {
 public:
  virtual ~Environment() = default;
  // The value of variable `name`, or none when it is not set.
  virtual std::optional<std::string> variable(std::string_view name) = 0;
};

}  // namespace kestrl::host
