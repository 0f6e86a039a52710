#include <string_view>
#include <vector>

#include "host/linux_clock.h"
#include "host/linux_environment.h"
#include "host/linux_file_system.h"
#include "host/linux_process.h"
#include "host/linux_terminal.h"
#include "run/program_run.h"

int main(int argc, char** argv) {
  kestrl::host::keepStandardDescriptorsOpen();
  kestrl::host::LinuxFileSystem fileSystem;
  kestrl::host::LinuxClock clock;
  kestrl::host::LinuxTerminal terminal;
  kestrl::host::LinuxEnvironment environment;
  kestrl::Host host{fileSystem, clock, terminal, environment};
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return kestrl::runProgram(host, arguments);
}
