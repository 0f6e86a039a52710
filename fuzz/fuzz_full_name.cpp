// Any bytes as a file name: either refused with 64 or 68, or formed into a
// full name that keeps the rules (no component begins with a dot, 8.3, no
// refused character, at most 129 characters of its own).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "files/full_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  using namespace kestrl::files;
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  try {
    const files::FullName full = formFullName(name, "/home/Sysop/board");
    std::size_t length = 2;
    for (std::size_t i = full.workingPrefix; i < full.components.size(); ++i) {
      const std::string& component = full.components[i];
      length += 1 + component.size();
      if (component.empty() || component.front() == '.') __builtin_trap();
      const std::size_t dot = component.find('.');
      if (dot != std::string::npos && (dot > 8 || component.size() - dot - 1 > 3 ||
                                       component.find('.', dot + 1) != std::string::npos)) {
        __builtin_trap();
      }
      if (dot == std::string::npos && component.size() > 8) __builtin_trap();
      for (char c : component) {
        if (static_cast<unsigned char>(c) < 32 || (c >= 'a' && c <= 'z') || c == '\\' || c == '/' ||
            std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos) {
          __builtin_trap();
        }
      }
    }
    if (length > 129) __builtin_trap();
  } catch (const RunError& error) {
    if (error.number() != ErrorNumber::BadFileName &&
        error.number() != ErrorNumber::DeviceUnavailable) {
      __builtin_trap();
    }
  }
  return 0;
}
