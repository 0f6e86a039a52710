// The whole run on a fuzzed configuration and user file, through the fake
// host: it ends with status 0 or a reported error, with every file closed,
// and the inputs unchanged. A good run again with every form: the same
// display file, and an ASCII form of bytes below 128 alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/program_run.h"
#include "support/fake_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  using namespace kestrl::run;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The configuration, then the user file after the first byte 0xFF 0xFE.
  const std::size_t split = input.find("\xFF\xFE");
  const std::string config = input.substr(0, split);
  const std::string users = split == std::string::npos ? "" : input.substr(split + 2);

  testing::FakeFileSystem fs("/BOARD");
  fs.addFile("/BOARD/KESTRL.CFG", config);
  fs.addFile("/BOARD/USERS.DAT", users);
  testing::FakeClock clock({2026, 12, 23});
  testing::FakeTerminal terminal;
  testing::FakeEnvironment environment;
  steps::Host host{fs, clock, terminal, environment};
  const int status = run::runProgram(host);
  if (status != 0 &&
      terminal.out.find(" in module KESTRL   at address 1F3A:") == std::string::npos) {
    __builtin_trap();
  }
  if (fs.openHandles() != 0) __builtin_trap();
  if (fs.contents("/BOARD/KESTRL.CFG") != config || fs.contents("/BOARD/USERS.DAT") != users) {
    __builtin_trap();
  }
  if (status != 0) return 0;

  testing::FakeFileSystem forms("/BOARD");
  forms.addFile("/BOARD/KESTRL.CFG", config);
  forms.addFile("/BOARD/USERS.DAT", users);
  testing::FakeTerminal formsTerminal;
  steps::Host formsHost{forms, clock, formsTerminal, environment};
  const std::vector<std::string_view> arguments = {"--ans", "--asc", "--html", "--json"};
  if (run::runProgram(formsHost, arguments) != 0 || forms.openHandles() != 0) __builtin_trap();
  // The files put in place, in order: the display file, then each form.
  const auto finished = [](const testing::FakeFileSystem& system) {
    std::vector<std::string> paths;
    for (const auto& call : system.calls()) {
      if (call.op == testing::Op::Finish) paths.push_back(call.path);
    }
    return paths;
  };
  const std::vector<std::string> bare = finished(fs);
  const std::vector<std::string> all = finished(forms);
  if (bare.size() != 1 || all.size() != 5 || all[0] != bare[0] ||
      forms.contents(all[0]) != fs.contents(bare[0])) {
    __builtin_trap();
  }
  for (const char byte : forms.contents(all[2])) {
    if (static_cast<unsigned char>(byte) >= 128) __builtin_trap();
  }
  return 0;
}
