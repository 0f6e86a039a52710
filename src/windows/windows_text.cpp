#include "windows/windows_text.h"

#include "windows/windows_api.h"

namespace kestrl::windows {

namespace {

std::wstring convert(UINT codePage, DWORD flags, std::string_view bytes, bool& ok) {
  ok = true;
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length);
  return wide;
}

// Paths below this length need no prefix (MAX_PATH, less room for a file
// name that a directory's path must leave).
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

}  // namespace

std::wstring wideOf(std::string_view bytes) {
  bool ok = false;
  std::wstring wide = convert(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, ok);
  if (ok) return wide;
  return convert(CP_OEMCP, 0, bytes, ok);
}

std::string utf8Of(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring widePath(std::string_view path) {
  std::wstring wide = wideOf(path);
  if (wide.size() < kShortPathLimit || wide.starts_with(L"\\\\?\\") ||
      wide.starts_with(L"\\\\.\\")) {
    return wide;
  }
  // A prefixed path is taken as it stands: its separators must be
  // backslashes.
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (wide.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
  return L"\\\\?\\" + wide;
}

}  // namespace kestrl::windows
