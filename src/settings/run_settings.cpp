/*
 * Gathers the run's settings from the environment, with the user base and emulator files of the
 * command line put before the variables of the same purpose. Relative paths are joined to the
 * working directory as they are read, so later code gets absolute ones. A value that cannot be
 * used throws RunError, and the caller then gets no settings at all.
 */
#include "settings/run_settings.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "host/environment.h"
#include "host/file_system.h"
#include "host/terminal.h"
#include "names/path_rules.h"

namespace kestrl::settings {

namespace {

// `path` from the working directory, when it is relative; a working
// directory the host cannot tell is RunError 76 with the host's words.
std::string absolute(const std::string& path, host::FileSystem& fileSystem) {
  const host::PathStyle style = fileSystem.pathStyle();
  if (names::isAbsoluteHostPath(path, style)) return path;
  const auto working = fileSystem.workingDirectory();
  if (!working.ok()) throw RunError(ErrorNumber::PathNotFound, working.error.text);
  return names::childPath(working.value, path, style);
}

// Empty pieces are dropped, so "a::b:" gives "a" and "b", and an empty list gives no names.
std::vector<std::string> listed(std::string_view list, char separator) {
  std::vector<std::string> names;
  while (!list.empty()) {
    const std::size_t end = list.find(separator);
    const std::string_view name = list.substr(0, end);
    if (!name.empty()) names.emplace_back(name);
    // After the last name `end` is npos, and npos + 1 wraps to 0: without this case nothing would
    // be removed and the loop would not end.
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
  }
  return names;
}

}  // namespace

RunSettings readRunSettings(host::Environment& environment, host::FileSystem& fileSystem,
                            host::Terminal& terminal, std::span<const std::string> emulatorFiles,
                            const std::optional<user_bases::UserBaseChoice>& users) {
  RunSettings settings;
  if (users) {
    // KESTRL_USERS is not even looked at here, so a bad value in it cannot stop a run that has
    // --users.
    settings.users = *users;
  } else if (const auto given = environment.variable("KESTRL_USERS"); given && !given->empty()) {
    std::string why;
    const auto choice = user_bases::readUserBaseChoice(*given, why);
    if (!choice) {
      throw RunError(ErrorNumber::SyntaxError,
                     "KESTRL_USERS names no user base as --users would (see kestrl --help)");
    }
    settings.users = *choice;
  }
  if (!settings.users.path.empty()) {
    settings.users.path = absolute(settings.users.path, fileSystem);
  }
  std::vector<std::string> given(emulatorFiles.begin(), emulatorFiles.end());
  if (given.empty()) {
    if (const auto list = environment.variable("KESTRL_DOSBOX_CONF")) {
      // Windows paths have a colon after the drive letter, so a colon cannot part them there.
      given = listed(*list, fileSystem.pathStyle() == host::PathStyle::Windows ? ';' : ':');
    }
  }
  for (const std::string& file : given) {
    settings.emulatorFiles.push_back({file, absolute(file, fileSystem)});
  }
  if (const auto home = environment.variable("HOME")) settings.home = *home;
  // A and B have no variable; their roots stay as they were. KESTRL_DRIVE_E fills index 4.
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    auto directory = environment.variable(std::string("KESTRL_DRIVE_") + letter);
    if (!directory || directory->empty()) continue;
    directory = absolute(*directory, fileSystem);
    // Resolved as the working directory is, so that the two compare.
    settings.drives.roots[static_cast<std::size_t>(letter - 'A')] =
        fileSystem.resolvedPath(*directory);
  }
  if (terminal.toldByTerm()) {
    const auto term = environment.variable("TERM");
    settings.dumbTerminal =
        !term || term->empty() || *term == "dumb" || !terminal.termShowsColours(*term);
  }
  const auto noColour = environment.variable("NO_COLOR");
  settings.noColour = noColour.has_value();
  // An empty NO_COLOR sets noColour but leaves the console as it is.
  settings.plainConsole = settings.dumbTerminal || (noColour && !noColour->empty());
  return settings;
}

}  // namespace kestrl::settings
