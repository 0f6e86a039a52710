/*
 * Turns environment variables into the run's settings: a directory for each drive letter from C to
 * Z that has one, then what TERM and NO_COLOR say of the terminal.
 */
#include "run/run_settings.h"

#include <string>

#include "base/run_error.h"
#include "files/path_rules.h"
#include "host/environment.h"
#include "host/file_system.h"
#include "host/terminal.h"

namespace kestrl::run {

RunSettings readRunSettings(host::Environment& environment, host::FileSystem& fileSystem,
                            host::Terminal& terminal) {
  RunSettings settings;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    auto directory = environment.variable(std::string("KESTRL_DRIVE_") + letter);
    // Unset and empty are treated alike: the letter's root keeps its default.
    if (!directory || directory->empty()) continue;
    const host::PathStyle style = fileSystem.pathStyle();
    if (!files::isAbsoluteHostPath(*directory, style)) {
      const auto working = fileSystem.workingDirectory();
      if (!working.ok()) throw RunError(ErrorNumber::PathNotFound, working.error.text);
      directory = files::childPath(working.value, *directory, style);
    }
    // Resolved as the working directory is, so that the two compare.
    settings.drives.roots[static_cast<std::size_t>(letter - 'A')] =
        fileSystem.resolvedPath(*directory);
  }
  if (terminal.toldByTerm()) {
    const auto term = environment.variable("TERM");
    settings.dumbTerminal = !term || term->empty() || *term == "dumb";
  }
  const auto noColour = environment.variable("NO_COLOR");
  settings.noColour = noColour.has_value();
  // An empty NO_COLOR sets noColour but does not make the console plain; NO_COLOR=1 does both,
  // whatever TERM says.
  settings.plainConsole = settings.dumbTerminal || (noColour && !noColour->empty());
  return settings;
}

}  // namespace kestrl::run
