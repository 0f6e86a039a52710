/*
 * Checks the bytes that two consoles send to a terminal that records them. StreamConsole passes
 * text on as it comes and follows only the column. ScreenConsole keeps a model of a screen of 80
 * columns and 25 rows and paints it: with cursor positions where the terminal has room for it,
 * otherwise as a flowing stream of lines. A resize is only noted when it happens, and the next
 * call to the console draws the model anew.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/fake_host.h"

namespace kestrl::console {
namespace {

using testing::FakeTerminal;

// LF and CR in a text each become CR LF, while bell, escape and high bytes pass through unchanged.
// setColours leaves no trace in the output.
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
  // The clearing goes to the controlling terminal and not into the output, so output sent to a
  // file holds only the text.
  EXPECT_EQ(terminal.controllingTerminal, "\x1b[H\x1b[2J");
}

// A text that would pass column 80 starts on a fresh line, unless it already starts in column 1.
// After 25 characters, 55 more make 80 and stay; 56 would make 81 and break. With 200 characters
// from column 1 a break would gain nothing. In the fourth case byte 11 sets the column back: had
// the "ab" counted, 2 + 25 + 55 = 82 would have broken the line.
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
    // The column is kept in the console, so each case needs a new one.
    StreamConsole console(terminal);
    console.writeText(c.before);
    console.writeText(c.text);
    EXPECT_EQ(terminal.out, c.before + (c.breaks ? "\r\n" : "") + c.text) << c.before;
  }
}

TEST(ScreenConsole, DrawsTheModelInColourAndShowsTheCursorAtTheEnd) {
  FakeTerminal terminal;
  terminal.stdoutTerminal = true;
  // makeConsole chooses by the terminal: with standard output on a terminal it gives the console
  // that paints.
  auto console = makeConsole(terminal);
  console->clearScreen();
  console->setColours(15, 0);
  console->printLine("Hi\xB3");
  EXPECT_NE(terminal.out.find("\x1b[?25l"), std::string::npos);
  // Colour 15 on 0 is sent as 97;40. The blanks after the text are already in grey on black, not
  // in the text's colours.
  EXPECT_NE(terminal.out.find("\x1b[1;1H\x1b[97;40mHi\u2502\x1b[37;40m "), std::string::npos);
  console->finish();
  // The last 16 bytes are 4 to reset the colours, 6 for the cursor and 6 to show it. The cursor
  // stands on row 2, since printLine ended row 1.
  EXPECT_EQ(terminal.out.substr(terminal.out.size() - 16), "\x1b[0m\x1b[2;1H\x1b[?25h");
}

TEST(ScreenConsole, ControlBytesFromTextNeverReachTheTerminal) {
  FakeTerminal terminal;
  terminal.stdoutTerminal = true;
  terminal.utf8 = false;
  ScreenConsole console(terminal, false);
  // Split because "1" is a hex digit and would become part of the escape. Byte 0x9B is a control
  // that begins a sequence by itself, as ESC [ does.
  console.writeText(
      "\x1B[2J\x9B"
      "1m\x01");
  const std::string painted = terminal.out;
  int clears = 0;  // only the one of the painter's start
  for (auto at = painted.find("\x1b[2J"); at != std::string::npos;
       at = painted.find("\x1b[2J", at + 1)) {
    ++clears;
  }
  // A second one would be the text's own sequence, come through to the terminal.
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(painted.find('\x9B'), std::string::npos);
  EXPECT_EQ(painted.find('\x01'), std::string::npos);
  // Each control byte becomes one "?" in its cell, and the harmless rest of the sequence stays as
  // plain characters.
  EXPECT_NE(painted.find("?[2J?1m?"), std::string::npos);
}

// Takes out only the sequences that end in "m"; cursor moves and erasures stay and can still be
// compared.
std::string withoutColours(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("\x1b\\[[0-9;]*m"), "");
}

// A run's console lines on a terminal of `size`: what is written.
std::string runLines(FakeTerminal& terminal, host::TerminalSize size) {
  terminal.stdoutTerminal = true;
  terminal.windowSize = size;
  ScreenConsole console(terminal, true);
  console.clearScreen();
  console.endLine();
  console.setColours(15, 0);
  console.printLine("Banner");
  console.setColours(14, 0);
  console.writeText("Name: ");
  console.setColours(10, 0);
  console.printLine("AGES.BBS");
  console.finish();
  return terminal.out;
}

TEST(ScreenConsole, BlankRowsAreErasedNotPaintedWithBlanks) {
  FakeTerminal terminal;
  terminal.stdoutTerminal = true;
  ScreenConsole console(terminal, true);
  console.clearScreen();
  std::string expected = "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J";
  for (int row = 1; row <= 25; ++row) {
    // The colours come before the erasure because many terminals fill an erased row with the
    // current background.
    expected += "\x1b[" + std::to_string(row) + ";1H\x1b[37;40m\x1b[2K";
  }
  EXPECT_EQ(terminal.out, expected + "\x1b[1;1H");
}

TEST(ScreenConsole, On80x25OrLargerTheScreenIsThatOf80x25) {
  FakeTerminal unknown;
  // A size of 0 by 0 stands for a terminal that does not tell its size; it is treated as one of 25
  // by 80.
  const std::string at80x25 = runLines(unknown, {0, 0});
  // The first line is empty, so the banner is on row 2: 6 letters and 74 blanks fill the 80
  // columns.
  EXPECT_NE(at80x25.find("\x1b[2;1H\x1b[97;40mBanner\x1b[37;40m" + std::string(74, ' ')),
            std::string::npos);
  for (const host::TerminalSize size :
       {host::TerminalSize{25, 80}, host::TerminalSize{30, 100}, host::TerminalSize{50, 132}}) {
    FakeTerminal terminal;
    EXPECT_EQ(runLines(terminal, size), at80x25) << size.rows << "x" << size.columns;
  }
}

TEST(ScreenConsole, OnASmallerTerminalTheLinesFlowAsAStream) {
  // The first two sizes are one row and one column short, so missing either is enough for the
  // flowing form.
  for (const host::TerminalSize size : {host::TerminalSize{24, 80}, host::TerminalSize{25, 79},
                                        host::TerminalSize{12, 40}, host::TerminalSize{5, 20}}) {
    FakeTerminal terminal;
    EXPECT_EQ(runLines(terminal, size),
              "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\r\n\x1b[97;40mBanner\r\n"
              "\x1b[93;40mName: \x1b[92;40mAGES.BBS\r\n\x1b[0m\x1b[?25h")
        << size.rows << "x" << size.columns;
  }
}

TEST(ScreenConsole, AResizeDrawsTheModelAnewForTheNewSize) {
  FakeTerminal terminal;
  terminal.stdoutTerminal = true;
  terminal.windowSize = {25, 80};
  ScreenConsole console(terminal, true);
  console.clearScreen();
  console.endLine();
  console.printLine("Report");
  console.endLine();
  console.writeText("Hit any key");
  struct Step {
    host::TerminalSize size;
    std::string drawnFrom;  // how the new drawing begins
  };
  // The steps run on one console, each from the state the last one left: to a small size, to a
  // large one, to exactly 25 by 80 and to an unknown size. The flowing form starts with the
  // model's empty first row, the other with a cursor position.
  const std::vector<Step> steps = {
      {{15, 50}, "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\r\n"},
      {{40, 100}, "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\x1b[1;1H"},
      {{25, 80}, "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\x1b[1;1H"},
      {{0, 0}, "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\x1b[1;1H"},
  };
  for (const Step& step : steps) {
    terminal.out.clear();
    terminal.resize(step.size);
    EXPECT_EQ(terminal.out, "") << "drawn before the console is called";
    console.keepUp();
    EXPECT_EQ(terminal.out.substr(0, step.drawnFrom.size()), step.drawnFrom) << step.size.columns;
    const std::string text = withoutColours(terminal.out);
    // The text comes from the model, so both lines survive each new drawing in their order.
    EXPECT_LT(text.find("Report"), text.find("Hit any key")) << step.size.columns;
    // Once drawn, a call without a resize draws nothing anew.
    terminal.out.clear();
    console.keepUp();
    EXPECT_EQ(terminal.out, "");
  }
  // A small terminal: the cursor stays behind the prompt.
  terminal.out.clear();
  terminal.resize({15, 50});
  console.keepUp();
  EXPECT_EQ(withoutColours(terminal.out), "\x1b[?25l\x1b[H\x1b[2J\r\nReport\r\n\r\nHit any key");
  // A resize before the next line: the console drawn anew, then the line.
  terminal.out.clear();
  terminal.resize({40, 100});
  console.writeText("!");
  const std::string anew = "\x1b[?25l\x1b[H\x1b[2J\x1b[1;1H";
  EXPECT_EQ(withoutColours(terminal.out).substr(0, anew.size()), anew);
  EXPECT_NE(terminal.out.find("Hit any key!"), std::string::npos);
  // "Hit any key!" stands on row 4 and has 12 characters, so the cursor ends in column 13.
  EXPECT_EQ(terminal.out.substr(terminal.out.size() - 7), "\x1b[4;13H");
  terminal.out.clear();
  terminal.resize({15, 50});
  // finish, too, first draws what a resize left to do and only then shows the cursor.
  console.finish();
  EXPECT_EQ(withoutColours(terminal.out),
            "\x1b[?25l\x1b[H\x1b[2J\r\nReport\r\n\r\nHit any key!\x1b[?25h");
}

// Before anything is drawn, a resize only changes the size the console fits.
TEST(ScreenConsole, AResizeBeforeTheFirstDrawingDrawsNothingOfItsOwn) {
  FakeTerminal terminal;
  terminal.stdoutTerminal = true;
  terminal.windowSize = {25, 80};
  ScreenConsole console(terminal, true);
  terminal.resize({12, 40});
  console.keepUp();
  EXPECT_EQ(terminal.out, "");
  console.clearScreen();
  // At 25 by 80 the erasure of 25 rows would follow; that nothing does shows that the new size was
  // taken.
  EXPECT_EQ(terminal.out, "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J");
}

}  // namespace
}  // namespace kestrl::console
