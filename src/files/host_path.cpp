#include "files/host_path.h"

#include <algorithm>

#include "base/run_error.h"

namespace kestrl::files {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

std::string matchComponent(const std::string& directory, const std::string& component,
                           host::FileSystem& fileSystem, HostStep step, bool& ignoringCase) {
  const std::string exact = directory + "/" + component;
  const auto kind = fileSystem.kindOf(exact);
  if (!kind.ok()) throw RunError(errorForHost(kind.error.failure, step), kind.error.text);
  if (kind.value != host::PathKind::Missing) return component;

  auto listing = fileSystem.listDirectory(directory.empty() ? "/" : directory);
  if (!listing.ok()) {
    // A directory that is not there holds no other spelling either; opening
    // the name then tells what is missing.
    const host::HostFailure failure = listing.error.failure;
    if (failure == host::HostFailure::NotFound || failure == host::HostFailure::PathNotFound) {
      return component;
    }
    throw RunError(errorForHost(failure, step), listing.error.text);
  }
  std::sort(listing.value.begin(), listing.value.end());
  for (const std::string& entry : listing.value) {
    if (equalIgnoringCase(entry, component)) {
      ignoringCase = true;
      return entry;
    }
  }
  return component;
}

}  // namespace

HostPathMatch matchHostPath(const FullName& name, host::FileSystem& fileSystem, HostStep step) {
  HostPathMatch match;
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    const std::string& component = name.components[i];
    const std::string matched =
        i < name.workingPrefix
            ? component
            : matchComponent(match.path, component, fileSystem, step, match.foundIgnoringCase);
    match.path += '/';
    match.path += matched;
  }
  if (match.path.empty()) match.path.push_back('/');
  return match;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace kestrl::files
