#include <fcntl.h>
#include <unistd.h>

#include "host/linux_clock.h"
#include "host/linux_file_system.h"
#include "host/linux_terminal.h"
#include "run/program_run.h"

namespace {

// A closed standard descriptor would be taken by the next file opened, which
// would then receive console text: each is opened on /dev/null instead.
void keepStandardDescriptorsValid() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) < 0) {
      const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != descriptor) {
        ::dup2(opened, descriptor);
        ::close(opened);
      }
    }
  }
}

}  // namespace

int main() {
  keepStandardDescriptorsValid();
  kestrl::host::LinuxFileSystem fileSystem;
  kestrl::host::LinuxClock clock;
  kestrl::host::LinuxTerminal terminal;
  kestrl::Host host{fileSystem, clock, terminal};
  return kestrl::runProgram(host);
}
