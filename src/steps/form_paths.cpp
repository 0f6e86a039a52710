/*
 * Works out where a run's forms and log are to go and finds out whether such a place is already
 * taken. formPaths() and logPath() turn what the command line gave into host paths; formClash()
 * and logClash() then compare these, as Places, with the board's files and the forms' files. Paths
 * and forms are matched by index, an empty entry standing for a form without a path. A clash is
 * returned as a line of text and not thrown.
 */
#include "steps/form_paths.h"

#include <array>
#include <string_view>

#include "base/run_error.h"
#include "files/host_errors.h"
#include "files/host_path.h"
#include "host/file_system.h"
#include "names/path_rules.h"
#include "text/ascii.h"

namespace kestrl::steps {

namespace {

// The display file's base name: its last component, without ".BBS".
std::string_view baseNameOf(std::string_view dosName) {
  // The colon counts as a separator for names with a drive but no directory: "C:AGES.BBS" gives
  // "AGES".
  const std::size_t separator = dosName.find_last_of("\\/:");
  const std::string_view last =
      separator == std::string_view::npos ? dosName : dosName.substr(separator + 1);
  // Only the last dot cuts, so "A.B.BBS" gives "A.B"; a name without a dot stays whole, as rfind()
  // then gives npos.
  return last.substr(0, last.rfind('.'));
}

// A place to compare: the path with its links resolved (a missing file's
// directory's), ASCII letters in upper case, and the file's identity where
// it is there.
struct Place {
  std::string name;
  std::optional<host::FileIdentity> identity;

  bool sameAs(const Place& other) const {
    // Equal identities settle it whatever the names, as for two hard links to one file. Differing
    // ones do not: the names still decide, so two existing files whose names differ only in case
    // count as one place.
    if (identity && other.identity && *identity == *other.identity) return true;
    return name == other.name;
  }
};

Place placeOf(const std::string& path, host::FileSystem& fileSystem) {
  const host::PathStyle style = fileSystem.pathStyle();
  Place place;
  place.identity = fileSystem.identityOf(path);
  if (place.identity) {
    place.name = fileSystem.resolvedPath(path);
  } else {
    // Without an identity, only the directory is resolved and the file's own name is put back
    // behind it.
    place.name = names::childPath(fileSystem.resolvedPath(names::parentPath(path, style)),
                                  names::lastComponent(path, style), style);
  }
  // ".." after the links resolved climbs.
  place.name = text::asciiUpper(names::normalisedPath(place.name, style));
  return place;
}

// The form as the command line gave it: "--ans=X", or "--ans".
std::string asked(const settings::FormRequest& form) {
  std::string text(settings::optionOf(form.kind));
  if (!form.path.empty()) text += "=" + form.path;
  return text;
}

// The board's files, each with what it is.
struct Known {
  std::string_view role;
  // Refers into the BoardFiles given to boardFilesOf(), which must outlive the array.
  const std::string& path;
};
std::array<Known, 3> boardFilesOf(const BoardFiles& board) {
  return {{{"the configuration", board.configuration},
           {"the user file", board.userFile},
           {"the display file", board.displayFile}}};
}

// `path` from the working directory, asked of the host once for `working`;
// its failure is the RunError of the host's failure to open a file to be
// written.
std::string hostPathOf(const std::string& path, std::optional<std::string>& working,
                       host::FileSystem& fileSystem) {
  const host::PathStyle style = fileSystem.pathStyle();
  if (names::isAbsoluteHostPath(path, style)) return path;
  // The caller keeps `working` between calls, so that all its relative paths start from the same
  // directory.
  if (!working) {
    const auto asked = fileSystem.workingDirectory();
    if (!asked.ok()) {
      throw RunError(files::errorForHost(asked.error.failure, files::HostStep::OpenWriteLines),
                     asked.error.text);
    }
    working = asked.value;
  }
  return names::childPath(*working, path, style);
}

}  // namespace

std::optional<FormClash> formClash(const std::vector<settings::FormRequest>& forms,
                                   const std::vector<std::optional<std::string>>& paths,
                                   const BoardFiles& board, host::FileSystem& fileSystem) {
  const std::array<Known, 3> own = boardFilesOf(board);
  std::vector<std::optional<Place>> earlier;
  for (std::size_t i = 0; i < forms.size() && i < paths.size(); ++i) {
    if (!paths[i]) {
      // The empty entry keeps `earlier` in step with `forms`, as k below indexes both.
      earlier.emplace_back();
      continue;
    }
    const Place place = placeOf(*paths[i], fileSystem);
    // The board's files are compared before the earlier forms, so a form that clashes with both is
    // reported against the board's file.
    for (const Known& file : own) {
      if (file.path.empty() || !place.sameAs(placeOf(file.path, fileSystem))) continue;
      return FormClash{i, asked(forms[i]) + " names " + std::string(file.role) + ", " + file.path +
                              ": a form is never written over it"};
    }
    // Only forms before this one are in `earlier`: when forms 0 and 2 share a file, the clash is
    // reported for form 2 and names form 0 as the other.
    for (std::size_t k = 0; k < earlier.size(); ++k) {
      if (!earlier[k] || !place.sameAs(*earlier[k])) continue;
      return FormClash{i, asked(forms[i]) + " names the file of " + asked(forms[k]) + ", " +
                              *paths[i] + ": each form needs a file of its own"};
    }
    earlier.push_back(place);
  }
  return std::nullopt;
}

std::vector<std::optional<std::string>> formPaths(const std::vector<settings::FormRequest>& forms,
                                                  const files::FileFacility::ResolvedName* display,
                                                  host::FileSystem& fileSystem) {
  const host::PathStyle style = fileSystem.pathStyle();
  std::optional<std::string> working;
  std::vector<std::optional<std::string>> paths;
  paths.reserve(forms.size());
  for (const settings::FormRequest& form : forms) {
    if (!form.path.empty()) {
      paths.emplace_back(hostPathOf(form.path, working, fileSystem));
      continue;
    }
    if (display == nullptr || display->dosName.empty()) {
      // An empty entry and not a skipped one, as formClash() and logClash() pair paths with forms
      // by index.
      paths.emplace_back();
      continue;
    }
    // The directory comes from the host path but the base name from the DOS name, so the form
    // follows the DOS spelling even where the host's file is spelled otherwise.
    paths.emplace_back(names::childPath(names::parentPath(display->hostPath, style),
                                        std::string(baseNameOf(display->dosName)) + "." +
                                            std::string(settings::extensionOf(form.kind)),
                                        style));
  }
  return paths;
}

std::string logPath(const std::string& given, host::FileSystem& fileSystem) {
  std::optional<std::string> working;
  return hostPathOf(given, working, fileSystem);
}

std::optional<std::string> logClash(const std::string& given, const std::string& path,
                                    const BoardFiles& board,
                                    const std::vector<settings::FormRequest>& forms,
                                    const std::vector<std::optional<std::string>>& formPaths,
                                    host::FileSystem& fileSystem) {
  const std::string option = "--log=" + given;
  const Place place = placeOf(path, fileSystem);
  for (const Known& file : boardFilesOf(board)) {
    if (file.path.empty() || !place.sameAs(placeOf(file.path, fileSystem))) continue;
    return option + " names " + std::string(file.role) + ", " + file.path +
           ": the log is never written over it";
  }
  // `formPaths` is the parameter here and hides the function of that name.
  for (std::size_t i = 0; i < forms.size() && i < formPaths.size(); ++i) {
    if (!formPaths[i] || !place.sameAs(placeOf(*formPaths[i], fileSystem))) continue;
    return option + " names the file of " + asked(forms[i]) + ", " + path +
           ": the log needs a file of its own";
  }
  return std::nullopt;
}

}  // namespace kestrl::steps
