/*
 * Takes host paths apart and puts them together by their spelling alone, under Windows rules or
 * those of a host with one root. splitHostPath and isAbsoluteHostPath both ask windowsRootLength
 * where a Windows root ends, so they agree on what is absolute. parentPath goes through
 * splitHostPath and joinHostPath, while lastComponent and normalisedPath scan the text themselves
 * and give roots no special treatment.
 */
#include "names/path_rules.h"

#include <algorithm>
#include <array>

#include "text/ascii.h"

namespace kestrl::names {

namespace {

using host::PathStyle;

// The length of the first `names` names of `path` from `start`, each with
// the separator after it (or the path's end).
std::size_t afterNames(std::string_view path, std::size_t start, int names) {
  std::size_t at = start;
  for (int i = 0; i < names; ++i) {
    while (at < path.size() && path[at] != '\\' && path[at] != '/') ++at;
    if (at < path.size()) ++at;
  }
  return at;
}

// How many bytes of `path` are its root on Windows; 0 when it has none.
std::size_t windowsRootLength(std::string_view path) {
  auto sep = [&](std::size_t i) { return i < path.size() && (path[i] == '\\' || path[i] == '/'); };
  // A drive is a root only with a separator after the colon: "C:GAMES" has none and counts as
  // relative.
  auto driveAt = [&](std::size_t i) {
    return i + 1 < path.size() && text::isAsciiLetter(path[i]) && path[i + 1] == ':' && sep(i + 2);
  };
  // Tested before the plain double separator, which would read "\\?\UNC\SERVER\SHARE\" as server
  // "?" with share "UNC" and end the root after 8 bytes, short of the real server and share.
  if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
    if (driveAt(4)) return 7;
    if (text::asciiUpper(path.substr(4, 4)) == "UNC\\") return afterNames(path, 8, 2);
    return afterNames(path, 4, 1);  // a device or volume: \\?\Volume{...}\ or \\.\PIPE\…
  }
  // In "\\SERVER\SHARE\DIR" the two names end at 15, which leaves DIR as the first component.
  if (sep(0) && sep(1)) return afterNames(path, 2, 2);
  if (driveAt(0)) return 3;
  return 0;
}

}  // namespace

char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

bool isSeparatorOf(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

SplitPath splitHostPath(std::string_view path, PathStyle style) {
  SplitPath split;
  std::size_t start = 0;
  if (style == PathStyle::Windows) {
    start = windowsRootLength(path);
    for (char c : path.substr(0, start)) split.root += c == '/' ? '\\' : c;
    // A root that runs to the path's end, as in "\\SERVER\SHARE", gains its closing separator
    // here.
    if (!split.root.empty() && split.root.back() != '\\') split.root += '\\';
  } else if (path.starts_with('/')) {
    split.root.push_back('/');
    start = 1;
  }
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparatorOf(style, path[end])) ++end;
    // Doubled and trailing separators yield no component, but "." and ".." are kept as names.
    if (end > start) split.components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

bool isAbsoluteHostPath(std::string_view path, PathStyle style) {
  return style == PathStyle::Windows ? windowsRootLength(path) > 0 : path.starts_with('/');
}

std::string joinHostPath(std::string_view root, const std::vector<std::string>& components,
                         PathStyle style) {
  std::string path(root);
  for (const std::string& component : components) {
    // An empty root gets no separator, so a relative path stays relative when joined again.
    if (!path.empty() && !isSeparatorOf(style, path.back())) path += separatorOf(style);
    path += component;
  }
  return path;
}

std::string childPath(std::string_view directory, std::string_view name, PathStyle style) {
  std::string path(directory);
  // Unlike in joinHostPath, an empty directory does get a separator: "" and "A" give "/A" on a
  // host of one root.
  if (path.empty() || !isSeparatorOf(style, path.back())) path += separatorOf(style);
  path += name;
  return path;
}

std::string parentPath(std::string_view path, PathStyle style) {
  SplitPath split = splitHostPath(path, style);
  // ".." is not resolved: the parent of "/a/.." is "/a". A single relative name leaves an empty
  // string.
  if (!split.components.empty()) split.components.pop_back();
  return joinHostPath(split.root, split.components, style);
}

std::string_view lastComponent(std::string_view path, PathStyle style) {
  const std::size_t separator = path.find_last_of(style == PathStyle::Windows ? "\\/" : "/");
  // A path that ends in a separator gives an empty name. The result is a view into the caller's
  // text and must not outlive it.
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string normalisedPath(std::string_view path, PathStyle style) {
  const std::string_view separators = style == PathStyle::Windows ? "\\/" : "/";
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find_first_of(separators, at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      // In "/a/../../b" the first ".." removes "a", the second finds nothing to remove, and the
      // result is "/b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string normalised;
  for (const std::string_view part : parts) normalised.append("/").append(part);
  // Empty, not "/", when no name is left.
  return normalised;
}

std::string nativeDriveRoot(char letter, PathStyle style) {
  if (style == PathStyle::Windows) return std::string{letter, ':', '\\'};
  return letter == 'C' ? "/" : "";
}

char driveLetterOf(std::string_view root) {
  // "\\?\c:\" becomes "c:\" and gives 'C'; "\\?\UNC\" fails the colon test and gives 0.
  if (root.starts_with("\\\\?\\") || root.starts_with("\\\\.\\")) root.remove_prefix(4);
  if (root.size() >= 2 && text::isAsciiLetter(root[0]) && root[1] == ':')
    return text::asciiUpper(root[0]);
  return 0;
}

bool namesHostDevice(std::string_view component, PathStyle style) {
  if (style != PathStyle::Windows) return false;
  // Windows takes these names as devices with any extension, and with
  // spaces before it.
  std::string_view base = component.substr(0, component.find('.'));
  while (base.ends_with(' ')) base.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kDevices) {
    if (base == device) return true;
  }
  if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
  // A digit, or a superscript one, 1 to 3: in UTF-8, or code page 437's
  // "²" (a name that is no UTF-8 is read in the board's code page).
  const std::string_view unit = base.substr(3);
  static constexpr std::array<std::string_view, 4> kSuperscripts = {"\xC2\xB9", "\xC2\xB2",
                                                                    "\xC2\xB3", "\xFD"};
  // The unit is all that follows the three letters, so "COMMAND" (unit "MAND") and "COM10" (unit
  // "10") are no devices.
  if (unit.size() == 1 && text::isAsciiDigit(unit[0])) return true;
  return std::find(kSuperscripts.begin(), kSuperscripts.end(), unit) != kSuperscripts.end();
}

}  // namespace kestrl::names
