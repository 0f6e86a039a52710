/*
 * Looks up an environment variable through the wide-character API, growing the buffer until the
 * value fits.
 */
#include "windows/windows_environment.h"

#include "windows/windows_api.h"
#include "windows/windows_text.h"

namespace kestrl::windows {

std::optional<std::string> WindowsEnvironment::variable(std::string_view name) {
  const std::wstring wideName = wideOf(name);
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // Zero means either an empty value or a failure; the error code cleared before the call tells
    // them apart.
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return utf8Of(value);
    }
    // On a short buffer the length includes the terminating null; the loop repeats because the
    // value may have grown since.
    value.resize(length);
  }
}

}  // namespace kestrl::windows
