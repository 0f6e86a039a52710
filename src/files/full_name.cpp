#include "files/full_name.h"

#include <array>

#include "base/run_error.h"
#include "files/path_rules.h"

namespace kestrl::files {

namespace {

constexpr std::size_t kMaxFullNameLength = 129;
constexpr std::array<std::string_view, 9> kDeviceNames = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

[[noreturn]] void badName() { throw RunError(ErrorNumber::BadFileName); }

bool namesDevice(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  std::string head;
  for (char c : name.substr(0, 4)) head += upper(c);
  for (std::string_view device : kDeviceNames) {
    if (head == device) return true;
  }
  return false;
}

// Cuts a given component to a name part of 8 and an extension of 3, and
// refuses what the rules refuse in it.
std::string eightDotThree(std::string_view component, bool last) {
  for (char c : component) {
    if (static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos) {
      badName();
    }
    if (last && (c == '*' || c == '?')) badName();
  }
  if (component.front() == '.') badName();

  std::size_t dot = component.find('.');
  std::string formed;
  std::string_view extension;
  if (dot == std::string_view::npos && component.size() <= 8) return std::string(component);
  if (dot != std::string_view::npos && dot <= 8) {
    formed.assign(component.substr(0, dot));
    extension = component.substr(dot + 1);
  } else {
    // The name part reached a ninth character: a dot goes in before it.
    formed.assign(component.substr(0, 8));
    extension = component.substr(8);
  }
  if (extension.find('.') != std::string_view::npos) badName();
  formed += '.';
  formed.append(extension.substr(0, 3));
  return formed;
}

}  // namespace

std::string FullName::dosName() const {
  // A Windows name from a share rather than a drive is written as it is.
  if (style == host::PathStyle::Windows && rootPrefix == 0 && driveLetterOf(hostRoot) == 0) {
    return joinHostPath(hostRoot, components, style);
  }
  std::string name{drive, ':'};
  for (std::size_t i = rootPrefix; i < components.size(); ++i) name += "\\" + components[i];
  if (components.size() == rootPrefix) name += "\\";
  return name;
}

std::string FullName::hostPath() const { return joinHostPath(hostRoot, components, style); }

FullName formFullName(std::string_view name, std::string_view workingDirectory,
                      const DriveMap& drives, host::PathStyle style) {
  if (namesDevice(name)) throw RunError(ErrorNumber::DeviceUnavailable);

  std::string given;
  for (char c : name) given += upper(c);
  std::string_view rest = given;
  FullName full;
  full.style = style;
  const SplitPath working = splitHostPath(workingDirectory, style);
  const bool driveGiven = rest.size() >= 2 && rest[1] == ':';
  if (driveGiven) {
    full.drive = rest[0];
    rest.remove_prefix(2);
  } else if (const char workingDrive = driveLetterOf(working.root); workingDrive != 0) {
    full.drive = workingDrive;
  }
  const bool letter = full.drive >= 'A' && full.drive <= 'Z';
  if (!letter) throw RunError(ErrorNumber::DeviceUnavailable);
  const std::string& root = drives.rootOf(full.drive);
  const std::string native = nativeDriveRoot(full.drive, style);
  if (root.empty() && native.empty()) throw RunError(ErrorNumber::DeviceUnavailable);

  if (rest.empty() || !isSeparator(rest.front())) {
    full.hostRoot = working.root;
    full.components = working.components;
    full.workingPrefix = full.components.size();
  } else {
    rest.remove_prefix(1);
    if (!root.empty()) {
      SplitPath mapped = splitHostPath(root, style);
      full.hostRoot = std::move(mapped.root);
      full.components = std::move(mapped.components);
      full.workingPrefix = full.rootPrefix = full.components.size();
      full.driveRoot = root;
    } else if (driveGiven || style == host::PathStyle::Posix) {
      full.hostRoot = native;
      // The host's own drive must be there.
      if (style == host::PathStyle::Windows) full.driveRoot = native;
    } else {
      full.hostRoot = working.root;  // the working directory's drive or share
    }
  }

  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(start, end - start);
    const bool last = end == rest.size();
    if (component.empty()) badName();
    if (component == "..") {
      if (full.components.size() <= full.rootPrefix) badName();
      full.components.pop_back();
      full.workingPrefix = std::min(full.workingPrefix, full.components.size());
    } else if (component != ".") {
      std::string formed = eightDotThree(component, last);
      if (namesHostDevice(formed, style)) throw RunError(ErrorNumber::DeviceUnavailable);
      full.components.push_back(std::move(formed));
    }
    if (last) break;
    start = end + 1;
  }

  // The limit counts the drive and what the given name contributes.
  std::size_t length = 2;
  for (std::size_t i = full.workingPrefix; i < full.components.size(); ++i) {
    length += 1 + full.components[i].size();
  }
  if (length > kMaxFullNameLength) badName();
  return full;
}

}  // namespace kestrl::files
