#include "files/full_name.h"

#include <algorithm>
#include <array>

#include "base/run_error.h"
#include "names/path_rules.h"
#include "text/ascii.h"

namespace kestrl::files {

namespace {

constexpr std::size_t kMaxFullNameLength = 129;
constexpr std::array<std::string_view, 9> kDeviceNames = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

[[noreturn]] void badName() { throw RunError(ErrorNumber::BadFileName); }

bool namesDevice(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string head = text::asciiUpper(name.substr(0, 4));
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

// A host path's root and components, "." and ".." worked out by the letters
// alone (the host gives the working directory with links resolved, and the
// drives' directories are resolved when they are read).
names::SplitPath splitNormal(std::string_view path, host::PathStyle style) {
  names::SplitPath split = names::splitHostPath(path, style);
  std::vector<std::string> components;
  for (std::string& component : split.components) {
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(std::move(component));
    }
  }
  split.components = std::move(components);
  return split;
}

bool holds(const names::SplitPath& directory, const names::SplitPath& path) {
  return directory.root == path.root && directory.components.size() <= path.components.size() &&
         std::equal(directory.components.begin(), directory.components.end(),
                    path.components.begin());
}

// The set drive whose directory holds the working directory (the deepest,
// where one drive's directory holds another's), or 0.
char setDriveHolding(const names::SplitPath& working, const DriveMap& drives,
                     host::PathStyle style) {
  char drive = 0;
  std::size_t depth = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string& root = drives.rootOf(letter);
    if (root.empty()) continue;
    const names::SplitPath mapped = splitNormal(root, style);
    if (holds(mapped, working) && (drive == 0 || mapped.components.size() > depth)) {
      drive = letter;
      depth = mapped.components.size();
    }
  }
  return drive;
}

}  // namespace

bool onNoDrive(std::string_view workingDirectory, const DriveMap& drives, host::PathStyle style) {
  const names::SplitPath working = splitNormal(workingDirectory, style);
  return !drives.rootOf('C').empty() && names::driveLetterOf(working.root) == 0 &&
         setDriveHolding(working, drives, style) == 0;
}

std::string FullName::dosName() const {
  if (noDrive) return hostPath();
  // A Windows name from a share rather than a drive is written as it is.
  if (style == host::PathStyle::Windows && rootPrefix == 0 && names::driveLetterOf(hostRoot) == 0) {
    return names::joinHostPath(hostRoot, components, style);
  }
  // The host's components in the board's spelling: DOS names are upper case.
  std::string name{drive, ':'};
  for (std::size_t i = rootPrefix; i < components.size(); ++i) {
    name += "\\" + (i < workingPrefix ? text::asciiUpper(components[i]) : components[i]);
  }
  if (components.size() == rootPrefix) name += "\\";
  return name;
}

std::string FullName::hostPath() const { return names::joinHostPath(hostRoot, components, style); }

FullName formFullName(std::string_view name, std::string_view workingDirectory,
                      const DriveMap& drives, host::PathStyle style) {
  if (namesDevice(name)) throw RunError(ErrorNumber::DeviceUnavailable);

  const std::string given = text::asciiUpper(name);
  std::string_view rest = given;
  FullName full;
  full.style = style;
  // Each drive has its own current directory, as in DOS. The working
  // directory is on the set drive whose directory holds it, else on its own
  // drive (Windows) or C:; a name without a letter is on that drive. That
  // drive's current directory is the working directory; every other drive's
  // is its root. No name leaves a set drive's directory.
  const names::SplitPath working = splitNormal(workingDirectory, style);
  const char setWorkingDrive = setDriveHolding(working, drives, style);
  const char ownDrive = names::driveLetterOf(working.root);
  const char current = setWorkingDrive != 0 ? setWorkingDrive : ownDrive != 0 ? ownDrive : 'C';
  const bool driveGiven = rest.size() >= 2 && rest[1] == ':';
  full.drive = current;
  if (driveGiven) {
    full.drive = rest[0];
    rest.remove_prefix(2);
  }
  const bool letter = full.drive >= 'A' && full.drive <= 'Z';
  if (!letter) throw RunError(ErrorNumber::DeviceUnavailable);
  const std::string& root = drives.rootOf(full.drive);
  const std::string native = names::nativeDriveRoot(full.drive, style);
  if (root.empty() && native.empty()) throw RunError(ErrorNumber::DeviceUnavailable);

  const bool fromRoot = !rest.empty() && isSeparator(rest.front());
  if (fromRoot) rest.remove_prefix(1);
  const bool inWorking = !fromRoot && full.drive == current;
  // A working directory outside every set drive, with C: set, is on no
  // drive: a name without a letter is in it, from the host's root, as with
  // C: unset (the board's directory holds KESTRL.CFG wherever it is).
  full.noDrive = inWorking && !driveGiven && setWorkingDrive == 0 && ownDrive == 0 && !root.empty();
  if (full.noDrive) {
    full.hostRoot = working.root;
    full.components = working.components;
  } else if (!root.empty()) {
    names::SplitPath mapped = splitNormal(root, style);
    full.rootPrefix = mapped.components.size();
    full.driveRoot = root;
    full.driveSet = true;
    if (inWorking && holds(mapped, working)) {
      full.hostRoot = working.root;
      full.components = working.components;
    } else {
      full.hostRoot = std::move(mapped.root);
      full.components = std::move(mapped.components);
    }
  } else if (inWorking && setWorkingDrive == 0) {
    full.hostRoot = working.root;  // the working directory's drive or share
    full.components = working.components;
  } else if (driveGiven || style == host::PathStyle::Posix) {
    full.hostRoot = native;
    // The host's own drive must be there.
    if (style == host::PathStyle::Windows) full.driveRoot = native;
  } else {
    full.hostRoot = working.root;  // rooted on the working directory's share
  }
  full.workingPrefix = full.components.size();

  std::size_t from = 0;
  for (;;) {
    std::size_t end = from;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(from, end - from);
    const bool last = end == rest.size();
    if (component.empty()) badName();
    if (component == "..") {
      if (full.components.size() <= full.rootPrefix) badName();
      full.components.pop_back();
      full.workingPrefix = std::min(full.workingPrefix, full.components.size());
    } else if (component != ".") {
      std::string formed = eightDotThree(component, last);
      if (names::namesHostDevice(formed, style)) throw RunError(ErrorNumber::DeviceUnavailable);
      full.components.push_back(std::move(formed));
    }
    if (last) break;
    from = end + 1;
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
