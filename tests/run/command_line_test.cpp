/*
 * Checks that the arguments lead to the right command, or to one exact line naming the mistake,
 * and that the usage text stays narrow enough for the terminal.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrl::run {
namespace {

TEST(CommandLine, ReadsTheOptionsAndNamesEveryMistake) {
  struct Case {
    std::vector<std::string_view> arguments;
    Command command;
    std::string mistake;
  };
  const std::vector<Case> cases = {
      {{}, Command::Run, ""},
      {{"--help"}, Command::Help, ""},
      {{"-h"}, Command::Help, ""},
      {{"/?"}, Command::Help, ""},
      {{"--version"}, Command::Version, ""},
      {{"--check"}, Command::Check, ""},
      {{"-x"}, Command::Mistake, "kestrl: unknown option '-x' (try 'kestrl --help')\n"},
      {{"--verbose"},
       Command::Mistake,
       "kestrl: unknown option '--verbose' (try 'kestrl --help')\n"},
      {{"/x"}, Command::Mistake, "kestrl: unknown option '/x' (try 'kestrl --help')\n"},
      {{"AGES"}, Command::Mistake, "kestrl: unexpected argument 'AGES' (try 'kestrl --help')\n"},
      {{"--check", "now"},
       Command::Mistake,
       "kestrl: unexpected argument 'now' after --check (try 'kestrl --help')\n"},
  };
  for (const Case& c : cases) {
    const CommandLine line = readCommandLine(c.arguments);
    // The first argument labels a failure; the case without arguments has none to index.
    EXPECT_EQ(line.command, c.command) << (c.arguments.empty() ? "" : c.arguments[0]);
    EXPECT_EQ(line.mistake, c.mistake);
  }
}

TEST(CommandLine, TheUsageFitsAnEightyColumnTerminal) {
  std::string_view usage = kUsage;
  while (!usage.empty()) {
    const std::size_t end = usage.find('\n');
    // The last line needs its newline too. Without this stop, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would not end.
    ASSERT_NE(end, std::string_view::npos);
    EXPECT_LE(end, 79u) << usage.substr(0, end);
    usage.remove_prefix(end + 1);
  }
}

}  // namespace
}  // namespace kestrl::run
