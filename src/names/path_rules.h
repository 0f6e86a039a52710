#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace kestrl::names {

// An absolute host path taken apart: its root as the host spells it ("/",
// "C:\", "\\SERVER\SHARE\", "\\?\C:\", "\\?\UNC\SERVER\SHARE\") and the
// names below it. A path that is not absolute has no root.
struct SplitPath {
  std::string root;
  std::vector<std::string> components;
};

char separatorOf(host::PathStyle style);
bool isSeparatorOf(host::PathStyle style, char c);
SplitPath splitHostPath(std::string_view path, host::PathStyle style);
bool isAbsoluteHostPath(std::string_view path, host::PathStyle style);
// `root` followed by the components, each after a separator.
std::string joinHostPath(std::string_view root, const std::vector<std::string>& components,
                         host::PathStyle style);
// The path of `name` in `directory`.
std::string childPath(std::string_view directory, std::string_view name, host::PathStyle style);
// The directory that holds `path` ("/board/users.dat" is in "/board",
// "C:\BOARD\USERS.DAT" in "C:\BOARD"); a root is its own.
std::string parentPath(std::string_view path, host::PathStyle style);
// The last name of `path`, after its last separator; the whole of a path
// with none.
std::string_view lastComponent(std::string_view path, host::PathStyle style);
// `path` with its empty and "." components dropped and each ".." taking the
// name before it away (none climbs above the root), as "/"-joined names.
std::string normalisedPath(std::string_view path, host::PathStyle style);
// The host's own root for drive `letter` (A to Z): "X:\" on Windows; on a
// host of one root, "/" for C: and nothing for any other letter.
std::string nativeDriveRoot(char letter, host::PathStyle style);
// The drive letter of a Windows root ("C:\" or "\\?\C:\"), or 0.
char driveLetterOf(std::string_view root);
// Whether `component` names a device on this host whatever its directory
// (on Windows: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any
// extension). `component` is upper case.
bool namesHostDevice(std::string_view component, host::PathStyle style);

}  // namespace kestrl::names
