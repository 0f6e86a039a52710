#include "run/run_settings.h"

#include <string>

#include "host/environment.h"
#include "host/file_system.h"

namespace kestrl::run {

RunSettings readRunSettings(host::Environment& environment, host::FileSystem& fileSystem) {
  RunSettings settings;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    auto directory = environment.variable(std::string("KESTRL_DRIVE_") + letter);
    if (!directory || directory->empty()) continue;
    if (directory->front() != '/') {
      directory = fileSystem.workingDirectory().value + "/" + *directory;
    }
    settings.drives.roots[static_cast<std::size_t>(letter - 'A')] = *directory;
  }
  const auto term = environment.variable("TERM");
  settings.dumbTerminal = !term || term->empty() || *term == "dumb";
  settings.noColour = environment.variable("NO_COLOR").has_value();
  return settings;
}

}  // namespace kestrl::run
