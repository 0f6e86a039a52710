/*
 * Builds the host path of a full name from the host's root downwards, one component at a time.
 * Each given component is looked up in the directory matched so far, so a spelling found early
 * decides where later ones are searched. Failures to look are thrown as RunError, with the number
 * that the caller's step gives them.
 */
#include "files/host_path.h"

#include <algorithm>

#include "base/run_error.h"
#include "host/name_lookup.h"
#include "names/path_rules.h"
#include "names/short_names.h"

namespace kestrl::files {

namespace {

// Returns the spelling to use for `component`; `directory` must already be in the host's own
// spelling. `byCase` is set only for a match by case, not for a short name.
std::string matchComponent(const std::string& directory, const std::string& component,
                           host::FileSystem& fileSystem, HostStep step, bool shortNames,
                           HostPathMatch& match, bool& byCase) {
  const host::PathStyle style = fileSystem.pathStyle();
  const std::string exact = names::childPath(directory, component, style);
  // Asking for the exact name first spares listing the directory when it exists.
  const auto kind = fileSystem.kindOf(exact);
  if (!kind.ok()) throw RunError(errorForHost(kind.error.failure, step), kind.error.text);
  if (kind.value != host::PathKind::Missing) return component;

  auto listing = fileSystem.listDirectory(directory);
  if (!listing.ok()) {
    // A directory that is not there holds no other spelling either; opening
    // the name then tells what is missing.
    const host::HostFailure failure = listing.error.failure;
    if (failure == host::HostFailure::NotFound || failure == host::HostFailure::PathNotFound) {
      return component;
    }
    throw RunError(errorForHost(failure, step), listing.error.text);
  }
  const std::vector<std::string>& entries = listing.value;
  // The exact name itself (a dangling link, which looks missing) is no
  // other spelling.
  if (std::find(entries.begin(), entries.end(), component) != entries.end()) return component;
  if (const auto other = host::otherSpellingOf(component, entries)) {
    match.foundIgnoringCase = true;
    byCase = true;
    return entries[*other];
  }
  // Tried last, so a real entry that differs only in case wins over a short name.
  if (shortNames && names::looksLikeShortName(component)) {
    if (const auto found = names::findShortName(listing.value, component)) {
      match.shortNames.push_back({component, listing.value[*found]});
      return listing.value[*found];
    }
  }
  return component;
}

}  // namespace

HostPathMatch matchHostPath(const FullName& name, host::FileSystem& fileSystem, HostStep step) {
  HostPathMatch match;
  match.path = name.hostRoot;
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    const std::string& component = name.components[i];
    bool byCase = false;
    // Components of the working prefix are already the host's spelling and are taken without a
    // lookup.
    const std::string matched =
        i < name.workingPrefix
            ? component
            : matchComponent(match.path, component, fileSystem, step, name.driveSet, match, byCase);
    match.path = names::childPath(match.path, matched, name.style);
    if (byCase) {
      // Cutting the copy to i + 1 components makes dosName() end at this component, pairing it
      // with the path matched so far.
      FullName given = name;
      given.components.resize(i + 1);
      match.foundByCase.push_back({given.dosName(), match.path});
    }
  }
  return match;
}

}  // namespace kestrl::files
