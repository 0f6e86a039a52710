/*
 * Runs the whole program through runProgram against fake files, clock, terminal and environment,
 * and checks what a user or a calling script can see: exit status, standard output, the line on
 * standard error and the files left behind. Most tests put a configuration built by config() into
 * a fake board at /BOARD, arrange a failure or a terminal setting, run, and compare the output
 * with kBannerRows, the progress line and the text of report(). Table-driven tests usually build a
 * fresh file system and terminal per case, because fakes gather calls and output across runs. The
 * tests at the end cover the choice of a user base, which is settled before the banner is printed.
 */
#include "run/program_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "settings/command_line.h"
#include "support/fake_host.h"
#include "user_readers/user_base_scan.h"

namespace kestrl::run {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeTerminal;
using testing::Op;
using F = host::HostFailure;

// The date is that of the fixture's clock, 20 August 1993, printed as MM-DD-YY. A change to that
// clock has to change this text too.
const std::string kBannerRows =
    "\r\n"
    "Kestrelbundhaven v1.0                    08-20-93\r\n"
    "Counts the users of a board in twelve age groups.\r\n"
    "\r\n";

// Builds a complete configuration of seven lines, each ended by CR LF. The tests vary lines three,
// four and seven: the user directory, the base name of the screen files and the title. An empty
// user directory puts USERS.DAT in the board's own directory, and the base name gets its extension
// from the program, so AGES becomes AGES.BBS.
std::string config(const std::string& userDir, const std::string& screenBase,
                   const std::string& title = "Ages") {
  return "one\r\ntwo\r\n" + userDir + "\r\n" + screenBase + "\r\nHeading\r\nFooter\r\n" + title +
         "\r\n";
}

// The text of a failure as standard output shows it. The offset after the colon tells which step
// failed, so tests that compare it also pin down where the run stopped, not just why.
std::string report(const std::string& message, const std::string& offset) {
  return "\r\n" + message + " in module KESTRL   at address 1F3A:" + offset + "\r\n";
}

// Holds one set of fakes per test. GoogleTest makes a new fixture object for each test, so files,
// output and counters never carry over between tests, though they do between several runs inside
// one.
class ProgramRunTest : public ::testing::Test {
 protected:
  FakeFileSystem fs{"/BOARD"};
  FakeClock clock{{1993, 8, 20}};
  FakeTerminal terminal;
  testing::FakeEnvironment environment;

  // Runs without arguments on the fixture's fakes and returns the exit status. Host refers to the
  // fakes rather than owning them, which is why a test can look at terminal and fs afterwards.
  int run() {
    steps::Host host{fs, clock, terminal, environment};
    return runProgram(host);
  }
};

TEST_F(ProgramRunTest, ANormalRunWritesTheBannerAndTheProgressLine) {
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(terminal.out, kBannerRows + "Creating Display Screen: AGES.BBS\r\n");
  // The clearing sequence goes to the controlling terminal and not into the output, so redirected
  // output holds only the text compared above.
  EXPECT_EQ(terminal.controllingTerminal, "\x1b[H\x1b[2J");
  // No user file was set up, so the run itself has made it.
  EXPECT_TRUE(fs.exists("/BOARD/USERS.DAT"));
  // Thirteen characters cover the first row: four for the colour code @X0F, seven for Heading and
  // two for CR LF.
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS").substr(0, 13), "@X0FHeading\r\n");
  EXPECT_EQ(fs.openHandles(), 0);
  EXPECT_EQ(terminal.keyWaits, 0);
  EXPECT_EQ(terminal.runsEnded, 1);
}

// Covers the options that print and leave, and an unknown one. Help wins even when it comes after
// --check and --ans, and an unknown option gives status 2 with its text on standard error and
// nothing on standard output.
TEST_F(ProgramRunTest, OptionsPrintTheirTextAndTouchNothing) {
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  struct Case {
    std::vector<std::string_view> arguments;
    int status;
    std::string out;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--version"},
       0,
       "kestrl " KESTRL_VERSION "\n"
       "Copyright 2026 The kestrl authors\n"
       "Licence MIT: you may use, copy, change and pass on kestrl as its LICENSE says.\n"
       "There is NO WARRANTY, to the extent permitted by law.\n",
       ""},
      {{"--help"}, 0, std::string(settings::kUsage), ""},
      {{"--check", "--ans", "--help"}, 0, std::string(settings::kUsage), ""},
      {{"-h"}, 0, std::string(settings::kUsage), ""},
      {{"/?"}, 0, std::string(settings::kUsage), ""},
      {{"-v"}, 2, "", "kestrl: unknown option '-v' (try 'kestrl --help')\n"},
  };
  for (const Case& c : cases) {
    FakeTerminal console;
    // With both ends a terminal, a normal run could clear the screen or wait for a key, so the
    // zero counts below show that these options skip the run's terminal handling altogether.
    console.stdinTerminal = console.stdoutTerminal = true;
    steps::Host host{fs, clock, console, environment};
    EXPECT_EQ(runProgram(host, c.arguments), c.status) << c.arguments[0];
    EXPECT_EQ(console.out, c.out);
    EXPECT_EQ(console.error, c.error);
    EXPECT_EQ(console.runsBegun, 0);
    EXPECT_EQ(console.keyWaits, 0);
    EXPECT_EQ(console.controllingTerminal, "");
  }
  // All cases share one file system, so this single check after the loop covers them together: not
  // even the configuration was opened.
  EXPECT_TRUE(fs.calls().empty());
}

// Where paths have drive letters, the help's and the version's lines end in
// CR LF, as Windows' texts do.
TEST_F(ProgramRunTest, TheHelpOfWindowsEndsItsLinesInCrLf) {
  // Only the path style differs from the usual fake. That is enough to switch both the line ends
  // and the help text, which is kWindowsUsage here instead of kUsage.
  struct WindowsPaths final : FakeFileSystem {
    host::PathStyle pathStyle() const override { return host::PathStyle::Windows; }
  } windows;
  // Puts a CR before each LF and copies other characters unchanged, so the expected text is
  // derived from the same constants the program prints.
  const auto crlfOf = [](std::string_view text) {
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  };
  const std::string usage = crlfOf(settings::kWindowsUsage);
  const std::string version = crlfOf(settings::kVersion);
  EXPECT_TRUE(version.starts_with("kestrl " KESTRL_VERSION "\r\n"));
  for (const auto& [option, out] : std::vector<std::pair<std::string_view, std::string>>{
           {"--help", usage}, {"/?", usage}, {"--version", version}}) {
    FakeTerminal console;
    steps::Host host{windows, clock, console, environment};
    const std::vector<std::string_view> arguments = {option};
    EXPECT_EQ(runProgram(host, arguments), 0) << option;
    EXPECT_EQ(console.out, out) << option;
  }
}

// Colour needs a TERM that can show it and no NO_COLOR with a value. An unset or empty TERM counts
// as plain, while an empty NO_COLOR counts as not set.
TEST_F(ProgramRunTest, ADumbOrColourlessTerminalOrNoColourGetsThePlainStreamAndIsNotCleared) {
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  using Variables = std::map<std::string, std::string, std::less<>>;
  struct Case {
    Variables variables;
    bool plain;
  };
  for (const Case& c : std::vector<Case>{{{{"TERM", "dumb"}}, true},
                                         {{}, true},
                                         {{{"TERM", ""}}, true},
                                         {{{"TERM", "vt100"}}, true},  // the fake's colourless
                                         {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, true},
                                         {{{"TERM", "xterm"}, {"NO_COLOR", ""}}, false},
                                         {{{"TERM", "xterm"}}, false}}) {
    testing::FakeEnvironment settings;
    // Replaces the whole map, so the case with no variables runs with TERM truly unset, whatever
    // the fake environment starts with.
    settings.variables = c.variables;
    FakeTerminal console;
    // Both ends are terminals in every case, so only the variables can decide between the plain
    // stream and the coloured screen.
    console.stdinTerminal = console.stdoutTerminal = true;
    steps::Host host{fs, clock, console, settings};
    EXPECT_EQ(runProgram(host), 0);
    if (c.plain) {
      EXPECT_EQ(console.out, kBannerRows + "Creating Display Screen: AGES.BBS\r\n");
      EXPECT_EQ(console.controllingTerminal, "");
    } else {
      // The exact drawing is not compared here; a single escape character is enough to tell the
      // screen from the plain stream, which has none.
      EXPECT_NE(console.out.find('\x1b'), std::string::npos);
    }
  }
}

// The progress text is 25 characters long. With a name of 55 it fills exactly 80 columns and stays
// on the row; with 56 it would need 81, so the name moves to a row of its own.
TEST_F(ProgramRunTest, ALongDisplayNameStartsOnTheNextLine) {
  std::string dots;
  // Each ".\" names the current directory again, so 23 of them add 46 characters without leaving
  // the board. With the nine of AGES1.BBS that makes 55.
  for (int i = 0; i < 23; ++i) dots += ".\\";
  const std::string name55 = dots + "AGES1.BBS";
  const std::string name56 = dots + "AGES12.BBS";
  ASSERT_EQ(name55.size(), 55u);
  for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
           {name55, "Creating Display Screen: " + name55 + "\r\n"},
           {name56, "Creating Display Screen: \r\n" + name56 + "\r\n"}}) {
    FakeFileSystem fresh("/BOARD");
    // Cuts off the four characters of ".BBS", since the configuration holds only the base and the
    // program adds the extension.
    fresh.addFile("/BOARD/KESTRL.CFG", config("", name.substr(0, name.size() - 4)));
    FakeTerminal console;
    steps::Host host{fresh, clock, console, environment};
    EXPECT_EQ(runProgram(host), 0);
    EXPECT_EQ(console.out, kBannerRows + expected);
  }
}

// The banner comes before the configuration is read, so it appears even when that file is missing.
// The terminal is ended once on this path too, just as after a good run.
TEST_F(ProgramRunTest, AMissingConfigurationIsFileNotFound) {
  EXPECT_EQ(run(), 53);
  EXPECT_EQ(terminal.out, kBannerRows + report("File not found", "0047"));
  EXPECT_EQ(terminal.keyWaits, 0);
  EXPECT_EQ(terminal.runsEnded, 1);
}

// No configuration is set up, so each case fails with 53 and the terminal flags alone decide about
// the wait. A script that redirects either end must not hang on a key.
TEST_F(ProgramRunTest, TheKeyIsAwaitedOnlyWhenInputAndOutputAreTheConsole) {
  for (const auto& [stdinTerminal, stdoutTerminal, waits] :
       std::vector<std::tuple<bool, bool, int>>{
           {false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}}) {
    FakeTerminal fresh;
    fresh.stdinTerminal = stdinTerminal;
    fresh.stdoutTerminal = stdoutTerminal;
    steps::Host host{fs, clock, fresh, environment};
    EXPECT_EQ(runProgram(host), 53);
    EXPECT_EQ(fresh.keyWaits, waits);
  }
}

// A screen follows a resize at the console's next call, between two of the
// scan's records and while the key is awaited; a stream is never drawn anew.
TEST_F(ProgramRunTest, AScreenIsDrawnAnewBetweenTheScansRecordsAndAtTheKeyWait) {
  // Both sequences hide the cursor, set the colours, move home and clear. They differ in what
  // follows: while output still flows, the text is written again from the banner's empty first
  // row; at the key wait, the cursor is placed at row 1, column 1 first.
  const std::string flowAnew = "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\r\n";
  const std::string screenAnew = "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\x1b[1;1H";
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  // Three records of 256 bytes, so there are points between reads at which a resize can be
  // noticed.
  fs.addFile("/BOARD/USERS.DAT", std::string(3 * 256, ' '));
  terminal.stdoutTerminal = true;
  terminal.ownConsole = true;  // the key is awaited after a good run too
  terminal.windowSize = {25, 80};
  bool drawnBeforeTheLastRecord = false;
  // The number of records read serves as the test's clock. The window shrinks from 25 by 80 to 15
  // by 50 once one record has been read; the test for 80 columns makes that happen only once. At
  // three records the callback notes whether the new drawing is already in the output.
  terminal.onAsk = [&] {
    const int records = fs.callsOf(Op::ReadRecord);
    if (records == 1 && terminal.windowSize.columns == 80) terminal.resize({15, 50});
    if (records == 3) drawnBeforeTheLastRecord = terminal.out.find(flowAnew) != std::string::npos;
  };
  terminal.resizesAtKeyWait = {{40, 100}};
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(drawnBeforeTheLastRecord);
  EXPECT_LT(terminal.out.find(flowAnew), terminal.out.find("Creating Display Screen"));
  // Looks for the last redrawing, which must come after the key prompt: it belongs to the second
  // resize, to 40 by 100, made while the key is awaited.
  EXPECT_GT(terminal.out.rfind(screenAnew), terminal.out.find("Hit any key"));
  // The last six characters show the cursor again. If they were missing, the user's shell would be
  // left with the cursor that the drawing had hidden.
  EXPECT_EQ(terminal.out.substr(terminal.out.size() - 6), "\x1b[?25h");

  // Has its own console but its output is not marked as a terminal, so the run must not even ask
  // about a resize.
  FakeTerminal stream;
  stream.ownConsole = true;
  steps::Host host{fs, clock, stream, environment};
  EXPECT_EQ(runProgram(host), 0);
  EXPECT_EQ(stream.resizeAsks, 0);
}

// A console that closes with the program would take the messages with it, so a key is awaited
// after good and failed runs alike. A missing configuration also gets two lines of advice after
// the report; the same failure without an own console ends at the report.
TEST_F(ProgramRunTest, AConsoleOfItsOwnKeepsWhatTheRunSaidUntilAKey) {
  // Started from a file manager: the console closes with the run.
  struct Case {
    bool withConfiguration;
    int status;
    std::string tail;  // after the banner
  };
  const std::vector<Case> cases = {
      {false, 53,
       report("File not found", "0047") +
           "No KESTRL.CFG in /BOARD.\r\nStart kestrl in the board's directory: see "
           "README.txt.\r\n\r\nHit any key to return to system\r\n"},
      {true, 0, "Creating Display Screen: AGES.BBS\r\n\r\nHit any key to return to system\r\n"},
  };
  for (const Case& c : cases) {
    FakeFileSystem board("/BOARD");
    if (c.withConfiguration) board.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
    FakeTerminal own;
    own.ownConsole = true;
    steps::Host host{board, clock, own, environment};
    EXPECT_EQ(runProgram(host), c.status);
    EXPECT_EQ(own.out, kBannerRows + c.tail);
    EXPECT_EQ(own.keyWaits, 1);
    // Nothing is made in a directory without a configuration.
    EXPECT_EQ(board.exists("/BOARD/USERS.DAT"), c.withConfiguration);
  }
}

// Ties each failure to its exit status, message and site. The offsets follow the steps of the run:
// 0047 while reading the configuration, 0075 at the user file, 00A3 when the display name is
// joined and 00B8 at the display file.
TEST_F(ProgramRunTest, FailuresReportTheirNumberSiteAndStatus) {
  struct Case {
    std::string name;
    std::string configuration;
    std::function<void(FakeFileSystem&)> prepare;
    int status;
    std::string message;
    std::string offset;
    // True when the failure comes late enough for the progress line to have been started. Failures
    // up to the joining of the display name come before it.
    bool afterProgress;
  };
  const auto none = [](FakeFileSystem&) {};
  // Some inputs sit just past a limit. A base name may have eight characters, so AGESTATS1 with
  // nine fails, and so does C:\BOARD, which without its closing separator becomes
  // C:\BOARDUSERS.DAT. A configuration line of 32768 characters is refused; a display base of
  // 32764 can still be read, but with the four of ".BBS" it reaches 32768 and fails when joined.
  // The two lines of 30000 and 29828 characters are each allowed, and memory runs out only at the
  // user file.
  const std::vector<Case> cases = {
      {"short configuration", "one\r\ntwo\r\n", none, 62, "Input past end of file", "0047", false},
      {"LF line ends", "1\n2\n3\n4\n5\n6\n7\n", none, 62, "Input past end of file", "0047", false},
      {"line too long", std::string(32768, 'x'), none, 5, "Illegal function call", "0047", false},
      {"user directory without separator", config("C:\\BOARD", "AGES"), none, 64, "Bad file name",
       "0075", false},
      {"missing user directory", config("C:\\NONE\\", "AGES"), none, 76, "Path not found", "0075",
       false},
      {"other drive", config("A:\\", "AGES"), none, 68, "Device unavailable", "0075", false},
      {"user file refused", config("", "AGES"),
       [](FakeFileSystem& board) {
         board.addFile("/BOARD/USERS.DAT", "");
         // Refuses both ways of opening, so the run can neither read the existing file nor make it
         // anew.
         for (auto opening : {testing::Opening::Rewrite, testing::Opening::Read}) {
           board.refuseOpening("/BOARD/USERS.DAT", opening, F::AccessRefused);
         }
       },
       75, "Path/File access error", "0075", false},
      {"display base of nine", config("", "AGESTATS1"), none, 64, "Bad file name", "00B8", true},
      {"empty display base", config("", ""), none, 64, "Bad file name", "00B8", true},
      {"missing display directory", config("", "C:\\NONE\\AGES"), none, 76, "Path not found",
       "00B8", true},
      {"display file locked", config("", "AGES"),
       [](FakeFileSystem& board) {
         board.addFile("/BOARD/AGES.BBS", "");
         // A file in use by another gives 70, while a refusal of access gives 75 in the user file
         // case above. The two must stay apart.
         board.refuseOpening("/BOARD/AGES.BBS", testing::Opening::Rewrite, F::Busy);
       },
       70, "Permission denied", "00B8", true},
      {"disk full", config("", "AGES"), [](FakeFileSystem& board) { board.shortWriteNext(10); }, 61,
       "Disk full", "00B8", true},
      {"no room for the user file's block",
       std::string(30000, 'x') + "\r\n" + std::string(29828, 'y') + "\r\n\r\n\r\n\r\n\r\n\r\n",
       none, 7, "Out of memory", "0075", false},
      {"unreadable record", config("", "AGES"),
       [](FakeFileSystem& board) {
         board.addFile("/BOARD/USERS.DAT", std::string(512, 'u'));
         // Records have an operation of their own, so this failure passes over the configuration,
         // which is read with Op::Read, and strikes at the user file.
         board.failNext(Op::ReadRecord, F::IoError);
       },
       57, "Device I/O error", "0075", false},
      {"unreadable configuration", config("", "AGES"),
       [](FakeFileSystem& board) { board.failNext(Op::Read, F::IoError); }, 57, "Device I/O error",
       "0047", false},
      {"no room for a directory entry", config("", "AGES"),
       [](FakeFileSystem& board) {
         // No room when the file is opened means no directory entry and gives 67. Running out of
         // room during a write is the separate case "disk full" with 61.
         board.refuseOpening("/BOARD/AGES.BBS", testing::Opening::Rewrite, F::MediumFull);
       },
       67, "Too many files", "00B8", true},
      {"no medium", config("", "AGES"),
       [](FakeFileSystem& board) {
         board.refuseOpening("/BOARD/AGES.BBS", testing::Opening::Rewrite, F::NotReady);
       },
       71, "Disk not ready", "00B8", true},
      {"unknown medium", config("", "AGES"),
       [](FakeFileSystem& board) {
         board.refuseOpening("/BOARD/USERS.DAT", testing::Opening::Read, F::UnknownMedium);
       },
       72, "Disk-media error", "0075", false},
      {"display name too long to join", config("", std::string(32764, 'n')), none, 5,
       "Illegal function call", "00A3", false},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh("/BOARD");
    fresh.addFile("/BOARD/KESTRL.CFG", c.configuration);
    c.prepare(fresh);
    FakeTerminal console;
    steps::Host host{fresh, clock, console, environment};
    EXPECT_EQ(runProgram(host), c.status) << c.name;
    // Holds only the fixed start of the line, because the name after it differs by case and may be
    // empty.
    const std::string progress = c.afterProgress ? "Creating Display Screen: " : "";
    EXPECT_EQ(console.out.substr(0, kBannerRows.size()), kBannerRows) << c.name;
    EXPECT_NE(console.out.find(report(c.message, c.offset)), std::string::npos)
        << c.name << ": " << console.out;
    // The report has to be the last thing printed: this console is not the program's own, so
    // neither advice nor a key prompt follows.
    EXPECT_TRUE(console.out.ends_with(report(c.message, c.offset))) << c.name;
    if (c.afterProgress) {
      EXPECT_NE(console.out.find(progress), std::string::npos) << c.name;
    }
    // A failure at any step must still close whatever was opened before it.
    EXPECT_EQ(fresh.openHandles(), 0) << c.name;
  }
}

// Standard error carries the line meant for scripts and logs. It gives the host's path and, where
// the host refused, the host's wording: a missing directory reads "No such file or directory" here
// and "Path not found" in the report, both with number 76. Failures that belong to no file leave
// the path out.
TEST_F(ProgramRunTest, AFailedRunSaysOneLineOnStandardErrorAndAGoodRunNone) {
  struct Case {
    std::string name;
    std::string configuration;
    std::function<void(FakeFileSystem&)> prepare;
    int status;
    std::string error;
  };
  const auto none = [](FakeFileSystem&) {};
  const std::vector<Case> cases = {
      {"good run", config("", "AGES"), none, 0, ""},
      {"short configuration", "one\r\ntwo\r\n", none, 62,
       "kestrl: /BOARD/KESTRL.CFG: Input past end of file (error 62)\n"},
      {"missing user directory", config("C:\\NONE\\", "AGES"), none, 76,
       "kestrl: /NONE/USERS.DAT: No such file or directory (error 76)\n"},
      {"display name too long to join", config("", std::string(32764, 'n')), none, 5,
       "kestrl: Illegal function call (error 5)\n"},
      // The program's own limits are no failure of a file.
      {"line too long", std::string(32768, 'x'), none, 5,
       "kestrl: Illegal function call (error 5)\n"},
      {"no room for the user file's block",
       std::string(30000, 'x') + "\r\n" + std::string(29828, 'y') + "\r\n\r\n\r\n\r\n\r\n\r\n",
       none, 7, "kestrl: Out of memory (error 7)\n"},
      {"disk full", config("", "AGES"), [](FakeFileSystem& board) { board.shortWriteNext(10); }, 61,
       "kestrl: /BOARD/AGES.BBS: Disk full (error 61)\n"},
      // Two reports, one line: the error that gives the exit status.
      {"writing in place fails, and handing over the rest too", config("", "AGES"),
       [](FakeFileSystem& board) {
         board.addFile("/BOARD/AGES.BBS", std::string(3000, 'o'));
         board.writeInPlace("/BOARD/AGES.BBS");
         board.failNext(Op::Write, F::IoError, true);
       },
       25, "kestrl: /BOARD/AGES.BBS: Input/output error (error 25)\n"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh("/BOARD");
    fresh.addFile("/BOARD/KESTRL.CFG", c.configuration);
    c.prepare(fresh);
    FakeTerminal console;
    steps::Host host{fresh, clock, console, environment};
    EXPECT_EQ(runProgram(host), c.status) << c.name;
    EXPECT_EQ(console.error, c.error) << c.name;
  }
  // The fixture's board has no configuration, which makes this the plainest failure: status 53
  // with the full path of the file that was sought.
  FakeTerminal console;
  steps::Host host{fs, clock, console, environment};
  EXPECT_EQ(runProgram(host), 53);
  EXPECT_EQ(console.error, "kestrl: /BOARD/KESTRL.CFG: No such file or directory (error 53)\n");
}

// With a drive setting to make absolute, before the console; without, at
// the configuration, whose name cannot be formed either.
TEST_F(ProgramRunTest, AWorkingDirectoryThatCannotBeToldIsPathNotFoundForTheRunAndTheCheck) {
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  fs.loseWorkingDirectory(F::NotFound);
  // The relative value dos/c needs the working directory to become absolute, so that run fails
  // before a banner is printed. Without the variable the run gets as far as naming the
  // configuration.
  for (const bool driveSet : {true, false}) {
    if (driveSet) {
      environment.variables["KESTRL_DRIVE_C"] = "dos/c";
    } else {
      // The environment belongs to the fixture and keeps the value from the previous round, so it
      // has to be removed here.
      environment.variables.erase("KESTRL_DRIVE_C");
    }
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{}, std::vector<std::string_view>{"--check"}}) {
      FakeTerminal console;
      steps::Host host{fs, clock, console, environment};
      EXPECT_EQ(runProgram(host, arguments), 76) << driveSet;
      // The check without a drive setting has already begun its own listing, so it reports the
      // failure there on standard output. The other three combinations use the line on standard
      // error.
      if (driveSet || arguments.empty()) {
        EXPECT_EQ(console.error, "kestrl: No such file or directory (error 76)\n") << driveSet;
      } else {
        EXPECT_NE(console.out.find("No such file or directory\n  error 76, Path not found"),
                  std::string::npos)
            << console.out;
      }
      if (driveSet) {
        EXPECT_EQ(console.out, "");
      }
    }
  }
  EXPECT_FALSE(fs.exists("/BOARD/AGES.BBS"));
}

// The relative name given to --dosbox-conf is looked up in the board's directory, as the paths in
// the messages show. A file asked for by option is not skipped when it is missing; the run stops
// before the display file is made.
TEST_F(ProgramRunTest, AnEmulatorFileThatCannotBeReadEndsTheRunAsAnyFile) {
  struct Case {
    std::string what;
    std::function<void(FakeFileSystem&)> prepare;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"not there", [](FakeFileSystem&) {}, 53,
       "kestrl: /BOARD/dosbox.conf: No such file or directory (error 53)\n"},
      {"refused",
       [](FakeFileSystem& board) {
         board.addFile("/BOARD/dosbox.conf", "");
         board.refuseOpening("/BOARD/dosbox.conf", testing::Opening::Read, F::AccessRefused);
       },
       75, "kestrl: /BOARD/dosbox.conf: Permission denied (error 75)\n"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh("/BOARD");
    fresh.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
    c.prepare(fresh);
    FakeTerminal console;
    steps::Host host{fresh, clock, console, environment};
    const std::vector<std::string_view> arguments = {"--dosbox-conf=dosbox.conf"};
    EXPECT_EQ(runProgram(host, arguments), c.status) << c.what;
    EXPECT_EQ(console.error, c.error) << c.what;
    EXPECT_FALSE(fresh.exists("/BOARD/AGES.BBS")) << c.what;
  }
}

// The run and the check take on the board's owner before any file is
// touched; a failure to is error 70 with nothing opened.
TEST_F(ProgramRunTest, TheBoardsOwnerIsTakenOnBeforeAnythingIsRead) {
  struct Case {
    std::string name;
    std::vector<std::string_view> arguments;
    // What the fake identity answers: the account's name, then the path whose owner it is. The
    // check prints both, while an empty value means the program stays as it is and no "runs as"
    // line appears.
    host::RunsAs runsAs;
    host::HostError failure;
    int status;
    std::string error;       // the run's line on the standard error
    std::string checkShows;  // a line the check prints, or none
  };
  // AccessRefused on a file gives 75, but a refusal to take on the owner gives 70, so the status
  // depends on the step as well as on the kind of failure.
  const host::HostError refused = {F::AccessRefused, "The board's owner could not be taken on"};
  const std::vector<Case> cases = {
      {"stays", {}, {}, {}, 0, "", ""},
      {"taken on", {}, {"bbs", "/BOARD", "/home/bbs"}, {}, 0, "", ""},
      {"refused",
       {},
       {},
       refused,
       70,
       "kestrl: The board's owner could not be taken on (error 70)\n",
       ""},
      // Status 1: the clock of 1993 is warned of.
      {"check stays", {"--check"}, {}, {}, 1, "", ""},
      {"check taken on",
       {"--check"},
       {"bbs", "/BOARD/KESTRL.CFG", "/home/bbs"},
       {},
       1,
       "",
       "kestrl --check in /BOARD\n  runs as bbs (owner of /BOARD/KESTRL.CFG)\n\nFiles\n"},
      {"check refused",
       {"--check"},
       {},
       refused,
       70,
       "",
       "  The board's owner could not be taken on\n  error 70, Permission denied\n"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh("/BOARD");
    fresh.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
    fresh.addFile("/BOARD/USERS.DAT", "");
    // The fake is given the file system so that it can note how many calls were made before it was
    // asked. That number proves the order: zero means the owner was taken on first.
    testing::FakeIdentity identity(fresh);
    identity.runsAs = c.runsAs;
    identity.failure = c.failure;
    FakeTerminal console;
    steps::Host host{fresh, clock, console, environment, &identity};
    EXPECT_EQ(runProgram(host, c.arguments), c.status) << c.name;
    EXPECT_EQ(identity.asked, 1) << c.name;
    EXPECT_EQ(identity.callsBefore, 0u) << c.name;
    if (c.arguments.empty()) {
      EXPECT_EQ(console.error, c.error) << c.name;
    } else if (c.checkShows.empty()) {
      EXPECT_EQ(console.out.find("runs as"), std::string::npos) << c.name;
    } else {
      EXPECT_NE(console.out.find(c.checkShows), std::string::npos) << c.name << console.out;
    }
    if (c.failure.failed()) {
      EXPECT_EQ(fresh.callsOf(Op::Open), 0) << c.name;
      if (c.arguments.empty()) {
        // The run has no site of its own for this step, so the report carries 0047, the offset of
        // the configuration that would have been read next.
        EXPECT_TRUE(console.out.ends_with(report("Permission denied", "0047"))) << c.name;
      }
    }
  }
}

// The new screen must not replace the old one until it is complete, so one failed write leaves all
// 3000 old bytes in place. The same IoError that gives 57 on reading gives 25, "Device fault", on
// writing.
TEST_F(ProgramRunTest, AFailureWhileWritingKeepsTheOldScreen) {
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  fs.addFile("/BOARD/AGES.BBS", std::string(3000, 'o'));
  fs.failNext(Op::Write, F::IoError);
  EXPECT_EQ(run(), 25);
  EXPECT_TRUE(terminal.out.ends_with("Creating Display Screen: AGES.BBS\r\n" +
                                     report("Device fault", "00B8")));
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), std::string(3000, 'o'));
  EXPECT_EQ(fs.openHandles(), 0);
}

// The counterpart of the test above. A file written in place is cut before the first block, so the
// old screen cannot be kept, and the counts check that cleaning up after the failure does not
// write or cut again.
TEST_F(ProgramRunTest, AFailureWhileWritingInPlaceHandsNothingMoreOver) {
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  fs.addFile("/BOARD/AGES.BBS", std::string(3000, 'o'));
  fs.writeInPlace("/BOARD/AGES.BBS");
  fs.failNext(Op::Write, F::IoError);
  EXPECT_EQ(run(), 25);
  // The failed block is not handed over again at the end: this host cut
  // the file before the first block, and it stays as the failure left it.
  EXPECT_EQ(fs.callsOf(Op::Write), 1);
  EXPECT_EQ(fs.callsOf(Op::Truncate), 1);
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), "");
  EXPECT_EQ(fs.openHandles(), 0);
}

TEST_F(ProgramRunTest, NoFormIsWrittenOverTheBoardsFilesOrAnotherFormsAndTheCheckSaysSo) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string line;  // on the standard error
    // The site belongs to the form that was refused: 00BA for --ans, 00BC for --asc, 00BE for
    // --html and 00C0 for --json.
    std::string offset;
  };
  const std::string never = ": a form is never written over it (error 2)\n";
  const std::string own = ": each form needs a file of its own (error 2)\n";
  const std::vector<Case> cases = {
      {{"--json=USERS.DAT"},
       "kestrl: --json=USERS.DAT names the user file, /BOARD/USERS.DAT" + never,
       "00C0"},
      {{"--ans=KESTRL.CFG"},
       "kestrl: --ans=KESTRL.CFG names the configuration, /BOARD/KESTRL.CFG" + never,
       "00BA"},
      {{"--html=/BOARD/AGES.BBS"},
       "kestrl: --html=/BOARD/AGES.BBS names the display file, /BOARD/AGES.BBS" + never,
       "00BE"},
      {{"--ans=ages.bbs"},
       "kestrl: --ans=ages.bbs names the display file, /BOARD/AGES.BBS" + never,
       "00BA"},
      {{"--ans=./SUB/../users.dat"},
       "kestrl: --ans=./SUB/../users.dat names the user file, /BOARD/USERS.DAT" + never,
       "00BA"},
      {{"--json", "--ans=X", "--asc=./x"},
       "kestrl: --asc=./x names the file of --ans=X, /BOARD/./x" + own,
       "00BC"},
      {{"--ans", "--html=AGES.ANS"},
       "kestrl: --html=AGES.ANS names the file of --ans, /BOARD/AGES.ANS" + own,
       "00BE"},
  };
  for (const Case& c : cases) {
    for (const bool check : {false, true}) {
      FakeFileSystem board{"/BOARD"};
      board.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
      board.addFile("/BOARD/USERS.DAT", std::string(256, 'u'));
      board.addFile("/BOARD/AGES.BBS", "old screen");
      std::vector<std::string_view> arguments = c.arguments;
      // The check gets the same options and must foresee the same refusal with the same status, so
      // that it can be relied on before a real run.
      if (check) arguments.insert(arguments.begin(), "--check");
      FakeTerminal console;
      steps::Host host{board, clock, console, environment};
      const std::string label = c.line + (check ? " (check)" : "");
      EXPECT_EQ(runProgram(host, arguments), 2) << label;
      // Nothing written, cut or made.
      EXPECT_EQ(board.callsOf(Op::Write), 0) << label;
      EXPECT_EQ(board.callsOf(Op::Truncate), 0) << label;
      EXPECT_EQ(board.contents("/BOARD/AGES.BBS"), "old screen") << label;
      EXPECT_EQ(board.contents("/BOARD/USERS.DAT"), std::string(256, 'u')) << label;
      EXPECT_EQ(board.openHandles(), 0) << label;
      if (check) {
        // Takes the bare message out of the expected line: 8 characters for "kestrl: " at the
        // front and 11 for " (error 2)" with its line end at the back. The check prints that
        // message between lines of its own.
        const std::string said = c.line.substr(8, c.line.size() - 8 - 11);
        EXPECT_NE(console.out.find("The run would fail while writing the display screen:\n  " +
                                   said + "\n  error 2, Syntax error\n"),
                  std::string::npos)
            << console.out;
      } else {
        EXPECT_EQ(console.error, c.line);
        EXPECT_TRUE(console.out.ends_with(report("Syntax error", c.offset))) << console.out;
      }
    }
  }
}

TEST_F(ProgramRunTest, FormsFollowTheDisplayFileInOrderAndAFailureKeepsItsSite) {
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  // The fake needs this directory for --asc=WEB/ages.txt. The NOWHERE directory used further down
  // is left out on purpose, to make a form fail with 76.
  fs.addDirectory("/BOARD/WEB");
  const std::vector<std::string_view> arguments = {"--json", "--asc=WEB/ages.txt", "--ans",
                                                   "--html"};
  steps::Host host{fs, clock, terminal, environment};
  EXPECT_EQ(runProgram(host, arguments), 0);
  // The forms add nothing to the output; the progress line names the display file alone.
  EXPECT_EQ(terminal.out, kBannerRows + "Creating Display Screen: AGES.BBS\r\n");
  std::vector<std::string> finished;
  // The order of the Finish calls is the order in which files were completed: the display file
  // first, then the forms as they stand on the command line, not in an order fixed by kind.
  for (const FakeFileSystem::Call& call : fs.calls()) {
    if (call.op == Op::Finish) finished.push_back(call.path);
  }
  EXPECT_EQ(finished,
            (std::vector<std::string>{"/BOARD/AGES.BBS", "/BOARD/AGES.JSON", "/BOARD/WEB/ages.txt",
                                      "/BOARD/AGES.ANS", "/BOARD/AGES.HTML"}));
  EXPECT_TRUE(fs.contents("/BOARD/AGES.JSON").starts_with("{\n  \"program\": \"kestrl\",\n"));
  EXPECT_EQ(fs.openHandles(), 0);

  // The second form cannot be opened: its site, and the one after it stays old.
  struct Case {
    settings::FormKind kind;
    std::string offset;
  };
  for (const Case& c :
       {Case{settings::FormKind::Ansi, "00BA"}, Case{settings::FormKind::Ascii, "00BC"},
        Case{settings::FormKind::Html, "00BE"}, Case{settings::FormKind::Json, "00C0"}}) {
    FakeFileSystem board{"/BOARD"};
    board.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
    board.addFile("/BOARD/LAST.TXT", "old");
    // Joins the option's own spelling to a path whose directory does not exist, for example
    // --asc=NOWHERE/FORM.
    const std::string option = std::string(settings::optionOf(c.kind)) + "=NOWHERE/FORM";
    // The first and last forms must differ in kind from the failing one. For Ascii the arguments
    // become --json, --asc=NOWHERE/FORM, --html=LAST.TXT; for Json they become --ans,
    // --json=NOWHERE/FORM, --asc=LAST.TXT. The failing form is second each time, so a different
    // offset can come only from its kind.
    const std::string first = c.kind == settings::FormKind::Json ? "--ans" : "--json";
    const std::string last =
        c.kind == settings::FormKind::Ascii ? "--html=LAST.TXT" : "--asc=LAST.TXT";
    const std::vector<std::string_view> failing = {first, option, last};
    FakeTerminal console;
    steps::Host failingHost{board, clock, console, environment};
    EXPECT_EQ(runProgram(failingHost, failing), 76) << option;
    EXPECT_TRUE(console.out.ends_with(report("Path not found", c.offset))) << console.out;
    // Forms after the failed one are not attempted, so the file named by the last option keeps its
    // old text.
    EXPECT_EQ(board.contents("/BOARD/LAST.TXT"), "old");
    EXPECT_EQ(board.openHandles(), 0);
  }
}

}  // namespace
}  // namespace kestrl::run

namespace kestrl::run {
namespace {

// What the user base chosen cannot give ends the run before it begins:
// status 2 and one line, nothing read or written; KESTRL_USERS stands for
// --users, which wins over it.
TEST(ProgramRunUserBases, WhatTheUserBaseCannotGiveIsOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string variable;  // KESTRL_USERS
    int status;
    std::string error;
  };
  const std::string no = "kestrl: ";
  const std::vector<Case> cases = {
      {{"--users=enigma"}, "", 2, no + std::string(user_bases::kNoDatabase) + " (error 2)\n"},
      {{}, "enigma:/BOARD/user.sqlite3", 2,
       no + std::string(user_bases::kNoDatabase) + " (error 2)\n"},
      {{"--check"}, "enigma", 2, no + std::string(user_bases::kNoDatabase) + " (error 2)\n"},
      {{"--leave-out=name:Sysop"}, "", 2,
       no + "--leave-out=name: needs a user base that keeps names; the default layout keeps "
            "none (error 2)\n"},
      {{"--users=layout:256:91:MM-DD-YY", "--leave-out=name:Sysop"}, "", 2,
       no + "--leave-out=name: needs a user base that keeps names; --users=layout keeps none "
            "(error 2)\n"},
      {{"--users=mystic", "--leave-out=level:255"}, "", 2,
       no + "--leave-out=level: needs a user base whose security levels kestrl reads "
            "(remoteaccess); --users=mystic has none (error 2)\n"},
      {{}, "nothing-of-the-kind", 2,
       no + "KESTRL_USERS names no user base as --users would (see kestrl --help) (error 2)\n"},
      {{"--users=default"}, "enigma", 0, ""},  // the option wins
      {{"--users=mystic:/BOARD/M.DAT"}, "enigma", 0, ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs("/BOARD");
    fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
    fs.addFile("/BOARD/M.DAT", std::string(1536, '\0'));
    FakeClock clock({2026, 12, 23});
    FakeTerminal terminal;
    testing::FakeEnvironment environment;
    // An empty string in the table means the variable is not set at all, so the option cases run
    // without it.
    if (!c.variable.empty()) environment.variables["KESTRL_USERS"] = c.variable;
    steps::Host host{fs, clock, terminal, environment};
    // Labels a failure by the last argument, or by the variable when the case has no arguments.
    const std::string label = c.arguments.empty() ? c.variable : std::string(c.arguments.back());
    EXPECT_EQ(runProgram(host, c.arguments), c.status) << label;
    EXPECT_EQ(terminal.error, c.error) << label;
    if (c.status == 2) {
      // Not even the banner appears, which sets these refusals apart from those of the run itself,
      // where a report follows the banner.
      EXPECT_EQ(terminal.out, "") << label;
      EXPECT_FALSE(fs.exists("/BOARD/AGES.BBS")) << label;
    }
  }
}

}  // namespace
}  // namespace kestrl::run
