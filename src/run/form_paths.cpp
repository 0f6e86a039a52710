/*
 * Works out a host path for each requested form, one entry per request, so that a path and its
 * form share an index. A PATH given with the form comes first; the display file's place is used
 * only without one. An entry stays empty when there is no display name to build on.
 */
#include "run/form_paths.h"

#include <string_view>

#include "base/run_error.h"
#include "files/host_errors.h"
#include "files/host_path.h"
#include "files/path_rules.h"
#include "host/file_system.h"

namespace kestrl::run {

namespace {

// The display file's base name: its last component, without ".BBS".
std::string_view baseNameOf(std::string_view dosName) {
  // The colon counts as a separator too, so C:AGES.BBS gives AGES.
  const std::size_t separator = dosName.find_last_of("\\/:");
  const std::string_view last =
      separator == std::string_view::npos ? dosName : dosName.substr(separator + 1);
  // Only the last extension goes: A.B.BBS gives A.B. Without a dot, rfind returns npos and the
  // whole name is kept.
  return last.substr(0, last.rfind('.'));
}

}  // namespace

std::vector<std::optional<std::string>> formPaths(const std::vector<FormRequest>& forms,
                                                  const files::FileFacility::ResolvedName* display,
                                                  host::FileSystem& fileSystem) {
  const host::PathStyle style = fileSystem.pathStyle();
  std::optional<std::string> working;
  std::vector<std::optional<std::string>> paths;
  paths.reserve(forms.size());
  for (const FormRequest& form : forms) {
    if (!form.path.empty()) {
      if (files::isAbsoluteHostPath(form.path, style)) {
        paths.emplace_back(form.path);
        continue;
      }
      if (!working) {
        const auto asked = fileSystem.workingDirectory();
        if (!asked.ok()) {
          throw RunError(files::errorForHost(asked.error.failure, files::HostStep::OpenWriteLines),
                         asked.error.text);
        }
        working = asked.value;
      }
      paths.emplace_back(files::childPath(*working, form.path, style));
      continue;
    }
    if (display == nullptr || display->dosName.empty()) {
      paths.emplace_back();
      continue;
    }
    // The directory comes from the host path but the base name from the DOS name, so the form
    // keeps the DOS spelling.
    paths.emplace_back(files::childPath(
        files::parentOf(display->hostPath, style),
        std::string(baseNameOf(display->dosName)) + "." + std::string(extensionOf(form.kind)),
        style));
  }
  return paths;
}

}  // namespace kestrl::run
