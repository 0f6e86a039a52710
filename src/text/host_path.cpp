/*
 * Turns a full name into a host path by walking its components from the root and matching case
 * against directory listings. Working-directory components pass unchanged; each later one is
 * looked up under the path built so far, so an earlier match decides which directory is searched
 * next.
 */
#include "text/host_path.h"

#include <algorithm>

namespace kestrl {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

std::string matchComponent(const std::string& directory, const std::string& component,
                           host::FileSystem& fileSystem) {
  const std::string exact = directory + "/" + component;
  const auto kind = fileSystem.kindOf(exact);
  // An exact spelling wins, and a failed query also keeps the name as given.
  if (!kind.ok() || kind.value != host::PathKind::Missing) return component;

  auto listing = fileSystem.listDirectory(directory.empty() ? "/" : directory);
  if (!listing.ok()) return component;
  // Sorting makes the choice independent of listing order: "Users.dat" comes before "users.dat".
  std::sort(listing.value.begin(), listing.value.end());
  for (const std::string& entry : listing.value) {
    if (equalIgnoringCase(entry, component)) return entry;
  }
  return component;
}

}  // namespace

std::string matchHostPath(const FullName& name, host::FileSystem& fileSystem) {
  std::string path;  // empty stands for the root
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    const std::string& component = name.components[i];
    path +=
        "/" + (i < name.workingPrefix ? component : matchComponent(path, component, fileSystem));
  }
  return path.empty() ? "/" : path;
}

}  // namespace kestrl
