#include "host/linux_clock.h"
#include "host/linux_file_system.h"
#include "host/linux_process.h"
#include "host/linux_terminal.h"
#include "run/program_run.h"

int main() {
  kestrl::host::keepStandardDescriptorsOpen();
  kestrl::host::LinuxFileSystem fileSystem;
  kestrl::host::LinuxClock clock;
  kestrl::host::LinuxTerminal terminal;
  kestrl::Host host{fileSystem, clock, terminal};
  return kestrl::runProgram(host);
}
