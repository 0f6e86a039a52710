#include <string>
#include <string_view>
#include <vector>

#include "run/program_run.h"
#include "windows/windows_clock.h"
#include "windows/windows_environment.h"
#include "windows/windows_text.h"
#include "windows_files/windows_file_system.h"
#include "windows_terminal/windows_terminal.h"

// The Windows host wired into the run; the arguments come as UTF-16 and go
// on as UTF-8.
int wmain(int argc, wchar_t** argv) {
  kestrl::windows::WindowsFileSystem fileSystem;
  kestrl::windows::WindowsClock clock;
  kestrl::windows::WindowsTerminal terminal;
  kestrl::windows::WindowsEnvironment environment;
  kestrl::steps::Host host{fileSystem, clock, terminal, environment};
  std::vector<std::string> owned;
  for (int i = 1; i < argc; ++i) owned.push_back(kestrl::windows::utf8Of(argv[i]));
  const std::vector<std::string_view> arguments(owned.begin(), owned.end());
  return kestrl::run::runProgram(host, arguments);
}
