#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_host.h"

namespace kestrl::console {
namespace {

using testing::FakeTerminal;

TEST(StreamConsole, WritesPlainBytesWithCrLfLineEnds) {
  FakeTerminal terminal;
  StreamConsole console(terminal);
  console.clearScreen();
  console.setColours(14, 0);
  console.printLine("one");
  console.endLine();
  console.writeText("a\nb\rc\x07\x1B[31m\xB3");
  console.endLine();
  EXPECT_EQ(terminal.out, "one\r\n\r\na\r\nb\r\nc\x07\x1B[31m\xB3\r\n");
  EXPECT_EQ(terminal.controllingTerminal, "\x1b[H\x1b[2J");
}

TEST(StreamConsole, StartsATextOnAFreshLineByTheColumnsWritten) {
  struct Case {
    std::string before;
    std::string text;
    bool breaks;
  };
  const std::vector<Case> cases = {
      {std::string(25, 'c'), std::string(55, 'n'), false},
      {std::string(25, 'c'), std::string(56, 'n'), true},
      {"", std::string(200, 'n'), false},
      {"ab\x0B" + std::string(25, 'c'), std::string(55, 'n'), false},
      {"123456\t", std::string(72, 'n'), false},  // from column 7 to 9
      {"123456\t", std::string(73, 'n'), true},
      {"1234567\t", std::string(64, 'n'), false},  // from column 8 to 17
      {"1234567\t", std::string(65, 'n'), true},
      {"12345678\t", std::string(64, 'n'), false},  // from column 9 to 17
      {"ab\x0C", std::string(80, 'n'), false},      // bytes 11 and 12 go back to column 1
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    StreamConsole console(terminal);
    console.writeText(c.before);
    console.writeText(c.text);
    EXPECT_EQ(terminal.out, c.before + (c.breaks ? "\r\n" : "") + c.text) << c.before;
  }
}

TEST(ScreenConsole, DrawsTheModelInColourAndShowsTheCursorAtTheEnd) {
  FakeTerminal terminal;
  terminal.stdoutTerminal = true;
  auto console = makeConsole(terminal);
  console->clearScreen();
  console->setColours(15, 0);
  console->printLine("Hi\xB3");
  EXPECT_NE(terminal.out.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(terminal.out.find("\x1b[1;1H\x1b[97;40mHi\u2502\x1b[37;40m "), std::string::npos);
  console->finish();
  EXPECT_EQ(terminal.out.substr(terminal.out.size() - 16), "\x1b[0m\x1b[2;1H\x1b[?25h");
}

TEST(ScreenConsole, ControlBytesFromTextNeverReachTheTerminal) {
  FakeTerminal terminal;
  terminal.stdoutTerminal = true;
  terminal.utf8 = false;
  ScreenConsole console(terminal, false);
  console.writeText(
      "\x1B[2J\x9B"
      "1m\x01");
  const std::string painted = terminal.out;
  int clears = 0;  // only the one of the painter's start
  for (auto at = painted.find("\x1b[2J"); at != std::string::npos;
       at = painted.find("\x1b[2J", at + 1)) {
    ++clears;
  }
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(painted.find('\x9B'), std::string::npos);
  EXPECT_EQ(painted.find('\x01'), std::string::npos);
  EXPECT_NE(painted.find("?[2J?1m?"), std::string::npos);
}

}  // namespace
}  // namespace kestrl::console
