#include <string_view>
#include <vector>

#include "linux/linux_clock.h"
#include "linux/linux_environment.h"
#include "linux/linux_process.h"
#include "linux_board/board_directory.h"
#include "linux_board/linux_identity.h"
#include "linux_files/linux_file_system.h"
#include "linux_terminal/linux_terminal.h"
#include "run/program_run.h"
#include "sqlite/sqlite_database.h"

int main(int argc, char** argv) {
  kestrl::linux::keepStandardDescriptorsOpen();
  // Before anything else: the working directory and its configuration, on
  // which the run decides whom it goes as, and through which it reads.
  kestrl::linux::BoardDirectory board;
  kestrl::linux::LinuxFileSystem fileSystem(board);
  kestrl::linux::LinuxClock clock;
  // The process ends when the run returns.
  kestrl::linux::LinuxTerminal terminal(kestrl::linux::LinuxTerminal::AfterRun::ProcessEnds);
  kestrl::linux::LinuxEnvironment environment;
  kestrl::linux::LinuxIdentity identity(board);
  kestrl::sqlite::SqliteDatabase database(board);
  kestrl::steps::Host host{fileSystem, clock, terminal, environment, &identity, &database};
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return kestrl::run::runProgram(host, arguments);
}
