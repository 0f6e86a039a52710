#include <string_view>
#include <vector>

#include "linux/linux_clock.h"
#include "linux/linux_environment.h"
#include "linux/linux_file_system.h"
#include "linux/linux_identity.h"
#include "linux/linux_process.h"
#include "linux/linux_terminal.h"
#include "run/program_run.h"
#include "sqlite/sqlite_database.h"

int main(int argc, char** argv) {
  kestrl::linux::keepStandardDescriptorsOpen();
  kestrl::linux::LinuxFileSystem fileSystem;
  kestrl::linux::LinuxClock clock;
  kestrl::linux::LinuxTerminal terminal;
  kestrl::linux::LinuxEnvironment environment;
  kestrl::linux::LinuxIdentity identity;
  kestrl::sqlite::SqliteDatabase database;
  kestrl::steps::Host host{fileSystem, clock, terminal, environment, &identity, &database};
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return kestrl::run::runProgram(host, arguments);
}
