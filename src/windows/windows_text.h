#pragma once

#include <string>
#include <string_view>

namespace kestrl::windows {

// The run's texts are bytes: UTF-8 where they came from Windows (paths, the
// environment, arguments), the board's code page where they came from its
// files. Windows takes and gives UTF-16.

// UTF-16 for `bytes`: read as UTF-8 when they are valid UTF-8, else as the
// console's original equipment code page (the board's own, 437 and the like).
std::wstring wideOf(std::string_view bytes);
// UTF-8 for a UTF-16 text.
std::string utf8Of(std::wstring_view wide);
// The UTF-16 path Windows is given for a host path: with the \\?\ prefix
// when it is too long for the usual limit, so that a deep board directory
// still opens.
std::wstring widePath(std::string_view path);

}  // namespace kestrl::windows
