/*
 * Looks variables up with getenv, telling unset from empty.
 */
#include "linux/linux_environment.h"

#include <cstdlib>

namespace kestrl::linux {

std::optional<std::string> LinuxEnvironment::variable(std::string_view name) {
  // A view need not end in NUL, as getenv requires; hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace kestrl::linux
