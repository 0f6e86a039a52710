/*
 * Runs the whole program with --check against a board made of fakes, and looks at what it prints,
 * the status it returns and the calls it made. Board holds the fakes and hands them to runProgram;
 * config and record build the two input files that the cases vary. A test fills the fakes first,
 * calls check, then reads the terminal's output and, where it matters, the file system's log. Two
 * things are held together here: the report must tell what a run would do, with the error number
 * it would end with, and the check itself must write, cut or create nothing.
 */
#include "check/board_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run/program_run.h"
#include "support/fake_host.h"

namespace kestrl::check {
namespace {

using testing::FakeClock;
using testing::FakeEnvironment;
using testing::FakeFileSystem;
using testing::FakeTerminal;
using testing::Op;
using F = host::HostFailure;

std::string config(const std::string& userDir, const std::string& screenBase,
                   const std::string& heading = "Heading", const std::string& title = "Ages") {
  return "one\r\ntwo\r\n" + userDir + "\r\n" + screenBase + "\r\n" + heading + "\r\nFooter\r\n" +
         title + "\r\n";
}

// One 256-byte user record of filler with the birth date written over it from offset 91. The
// replaced length equals the date's own, so the record stays at 256 bytes; a record of another
// size would shift the ones after it.
std::string record(const std::string& birthDate) {
  std::string bytes(256, 'r');
  bytes.replace(91, birthDate.size(), birthDate);
  return bytes;
}

// One board for one check. The fakes are members, so they outlive the call and can be prepared
// before it and inspected after it.
struct Board {
  explicit Board(std::string workingDirectory = "/BOARD") : fs(std::move(workingDirectory)) {}
  FakeFileSystem fs;
  // The date is fixed because the expected age groups rest on it: on 2027-01-04 someone born
  // 03-15-61 has not yet had that year's birthday and is 65, in the group "60 and over".
  FakeClock clock{{2027, 1, 4}};
  FakeTerminal terminal;
  FakeEnvironment environment;

  // Goes through runProgram rather than the checking code directly, so the reading of the options
  // is exercised as well. The result is the status the program would exit with.
  int check(std::vector<std::string_view> arguments = {"--check"}) {
    steps::Host host{fs, clock, terminal, environment};
    return run::runProgram(host, arguments);
  }
};

TEST(BoardCheck, AGoodBoardShowsItsFilesCountsAndScreenAndWritesNothing) {
  Board board;
  board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  // Two records, of which the second has nine blanks for its date. It is reported as unreadable
  // and still counted, so both age groups below hold one user.
  board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 ") + record("         "));
  board.fs.addFile("/BOARD/AGES.BBS", "old screen");
  EXPECT_EQ(board.check(), 0);
  const std::string& out = board.terminal.out;
  EXPECT_NE(out.find("configuration  C:\\BOARD\\KESTRL.CFG  is  /BOARD/KESTRL.CFG\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("user file      C:\\BOARD\\USERS.DAT  is  /BOARD/USERS.DAT\n"),
            std::string::npos);
  EXPECT_NE(out.find("display file   C:\\BOARD\\AGES.BBS  is  /BOARD/AGES.BBS\n"),
            std::string::npos);
  EXPECT_NE(out.find("Users: 2 records, 1 of them with a birth date that cannot be read\n"),
            std::string::npos);
  EXPECT_NE(out.find("  60 and over         1"), std::string::npos);
  EXPECT_NE(out.find("  25 - 29             1"), std::string::npos);  // the blank one: 26
  // The seven letters of the heading and 73 blanks fill the screen's 80 columns.
  EXPECT_NE(out.find("Heading" + std::string(73, ' ') + "\n"), std::string::npos);
  EXPECT_NE(out.find("\u2502       60 and over       \u2502    1 \u2502"), std::string::npos);
  // A birth date that cannot be read is told in the counts but is no warning, so this board still
  // ends with status 0.
  EXPECT_TRUE(out.ends_with("\nNo warnings.\n"));
  // Nothing written, cut, created or changed; the terminal left alone.
  EXPECT_EQ(board.fs.callsOf(Op::Write), 0);
  EXPECT_EQ(board.fs.callsOf(Op::Truncate), 0);
  EXPECT_EQ(board.fs.callsOf(Op::Finish), 0);
  EXPECT_EQ(board.fs.contents("/BOARD/AGES.BBS"), "old screen");
  EXPECT_EQ(board.fs.openHandles(), 0);
  EXPECT_EQ(board.terminal.runsBegun, 0);
  EXPECT_EQ(board.terminal.controllingTerminal, "");
}

// The expected status follows one scheme: 0 without warnings, 1 when there are only warnings, and
// the error number of the run's failure when the run would fail, even if warnings are printed as
// well. The texts in said are searched for one by one, without regard to their order.
TEST(BoardCheck, EachTrapHasItsWarningAndEachFailureItsError) {
  struct Case {
    std::string name;
    std::function<void(Board&)> prepare;
    int status;
    std::vector<std::string> said;
  };
  const auto standard = [](const std::string& configuration) {
    // The configuration is captured by value, since the string passed to standard is a temporary
    // that is gone by the time the case is prepared.
    return [configuration](Board& board) {
      board.fs.addFile("/BOARD/KESTRL.CFG", configuration);
      board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 "));
    };
  };
  const auto dated = [&standard](host::CivilDate date) {
    return [date, &standard](Board& board) {
      // Builds the standard board first and then moves its clock, so the date is the only thing
      // that differs from a board without warnings. The reference to standard is good because the
      // cases run inside this same function.
      standard(config("", "AGES"))(board);
      board.clock.date_ = date;
    };
  };
  // Two cases differ only in the directory without its separator. "C:\BBS" runs together with
  // USERS.DAT into BBSUSERS.DAT, whose eight-letter name is allowed, so the check only warns.
  // "C:\BOARD" gives BOARDUSERS.DAT, ten letters before the dot, and the run would fail with error
  // 64, as it does for the nine letters of AGESTATS1.
  const std::vector<Case> cases = {
      {"LF line ends",
       standard("1\n2\n\nAGES\nH\nF\nT\n"),
       62,
       {"KESTRL.CFG's lines end in LF alone", "sed -i 's/$/\\r/' KESTRL.CFG",
        "The run would fail while reading the configuration:\n  /BOARD/KESTRL.CFG\n  error 62, "
        "Input past end of file"}},
      {"three lines", standard("1\r\n2\r\n\r\n"), 62, {"KESTRL.CFG has 3 lines; it needs seven."}},
      {"no separator after the user file's directory",
       standard(config("C:\\BBS", "AGES")),
       1,
       {"Line 3, the user file's directory \"C:\\BBS\", does not end in a separator: with "
        "USERS.DAT it names \"C:\\BBSUSERS.DAT\"",
        "C:\\BBSUSERS.DAT is not there: a run creates it empty and counts no one.",
        "(not there: a run creates it empty)"}},
      {"control bytes in line 3 (a terminal's title sequence)",
       standard(config("X\x1B]0;T\x07", "AGES")),
       64,
       {"Line 3, the user file's directory \"X\\x1B]0;T\\x07\", does not end in a separator"}},
      {"a drive letter",
       standard(config("C:\\BOARD\\", "AGES")),
       1,
       {"Line 3, the user file's directory, begins with the drive C:, which here is the root "
        "directory /. For a board run in a DOS emulator, set KESTRL_DRIVE_C"}},
      {"UTF-8 in the heading",
       standard(config("", "AGES", "Caf\xC3\xA9 Nest")),
       1,
       {"Line 5, the heading, holds UTF-8 text: callers see each of its bytes as a code-page-437 "
        "character, \"\xC3\xA9\" as \"\u251C\u2310\""}},
      {"a heading of 80",
       standard(config("", "AGES", std::string(80, 'h'))),
       1,
       {"Line 1 of the display screen shows 80 characters: the board's 80-column screen goes on "
        "with it in the next row, and leaves that row empty."}},
      {"a title of 90",
       standard(config("", "AGES", "H", std::string(90, 't'))),
       1,
       {"Line 2 of the display screen shows 90 characters"}},
      {"an empty user file",
       [](Board& board) {
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         board.fs.addFile("/BOARD/USERS.DAT", "");
       },
       1,
       {"The user file holds no records."}},
      {"a part record",
       [](Board& board) {
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         // 256 bytes and 44 more make the 300 of the message: one whole record and a rest that is
         // not counted as a second one.
         board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 ") + std::string(44, 'x'));
       },
       1,
       {"The user file's length, 300 bytes, is not a whole number of 256-byte records: its last "
        "44 bytes are no record"}},
      {"a name found regardless of case",
       [](Board& board) {
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         board.fs.addFile("/BOARD/users.dat", record("03-15-61 "));
       },
       1,
       {"/BOARD/users.dat was found for C:\\BOARD\\USERS.DAT only regardless of the case of its "
        "letters.",
        "/BOARD/users.dat  (found regardless of case)"}},
      {"no configuration",
       [](Board&) {},
       53,
       {"The run would fail while reading the configuration:\n  /BOARD/KESTRL.CFG: No such file or "
        "directory\n  error 53, File not found\n"}},
      {"no display directory",
       standard(config("", "C:\\NOWHERE\\AGES")),
       76,
       {"The run would fail while writing the display screen:\n  /NOWHERE/AGES.BBS: No such file "
        "or directory\n  error 76, Path not found\n"}},
      {"an unreadable record",
       [](Board& board) {
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         // Both records are well formed, so error 57 can come only from the read failure set up on
         // the next line.
         board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 ") + record("03-15-61 "));
         board.fs.failNext(Op::ReadRecord, F::IoError, true);
       },
       57,
       {"The run would fail while reading the user file:\n  /BOARD/USERS.DAT: Input/output "
        "error\n  error 57, Device I/O error\n"}},
      {"a configuration that may not be read",
       [](Board& board) {
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         board.fs.refuseOpening("/BOARD/KESTRL.CFG", testing::Opening::Read, F::AccessRefused);
       },
       75,
       {"/BOARD/KESTRL.CFG: Permission denied\n  error 75, Path/File access error\n"}},
      {"a user file that may not be read",
       [](Board& board) {
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 "));
         // The file exists, so the refusal must be told apart from a missing file, which would
         // only be a warning. The kind of failure picks the number: AccessRefused gives 75 here,
         // NotReady gives 71 in the next case.
         board.fs.refuseOpening("/BOARD/USERS.DAT", testing::Opening::Read, F::AccessRefused);
       },
       75,
       {"reading the user file:\n  /BOARD/USERS.DAT: Permission denied\n  error 75"}},
      {"a user file on a medium gone",
       [](Board& board) {
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 "));
         board.fs.refuseOpening("/BOARD/USERS.DAT", testing::Opening::Read, F::NotReady);
       },
       71,
       {"/BOARD/USERS.DAT: No medium found\n  error 71, Disk not ready\n"}},
      {"no user file directory",
       standard(config("C:\\NOWHERE\\", "AGES")),
       76,
       {"reading the user file:\n  /NOWHERE/USERS.DAT: No such file or directory\n  error 76, "
        "Path not found\n"}},
      {"the display file a directory",
       [](Board& board) {
         // There is no user file on this board either, but a run would create that one, so the
         // status comes from the display file alone.
         board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
         board.fs.addDirectory("/BOARD/AGES.BBS");
       },
       75,
       {"writing the display screen:\n  /BOARD/AGES.BBS: Is a directory\n  error 75"}},
      {"a drive set for nothing",
       standard(config("D:\\BOARD\\", "AGES")),
       68,
       {"Line 3, the user file's directory, begins with the drive D:, which stands for nothing "
        "here",
        "reading the user file:\n  error 68, Device unavailable\n"}},
      {"a display name of nine",
       standard(config("", "AGESTATS1")),
       64,
       {"The run would fail while writing the display screen:\n  error 64, Bad file name\n"}},
      {"a user directory refused",
       standard(config("C:\\BOARD", "AGES")),
       64,
       {"The run would fail while reading the user file:\n  error 64, Bad file name\n"}},
      {"a clock that was never set",
       dated({1970, 1, 1}),
       1,
       {"The clock reads 1970-01-01, earlier than the day this kestrl was built, ",
        ": it has not been set, and every age would be wrong. Set the clock, or let the system "
        "take the time from the network, before the run.\n"}},
      {"a clock past 2099",
       dated({2100, 1, 1}),
       1,
       {"The clock reads 2100-01-01, later than 2099: it is surely wrong, and so would every age "
        "be. Set the clock before the run.\n"}},
      {"the last year of the clock", dated({2099, 12, 31}), 0, {"No warnings."}},
  };
  // Every case gets a board of its own, so no file, clock date or failure set up for one can reach
  // the next.
  for (const Case& c : cases) {
    Board board;
    c.prepare(board);
    // Taken after the preparation, so that the loop over the calls below judges only what the
    // check did.
    const auto before = board.fs.calls().size();
    EXPECT_EQ(board.check(), c.status) << c.name << "\n" << board.terminal.out;
    for (const std::string& said : c.said) {
      EXPECT_NE(board.terminal.out.find(said), std::string::npos)
          << c.name << ": no \"" << said << "\" in\n"
          << board.terminal.out;
    }
    // No control byte of a board's file reaches the terminal.
    EXPECT_EQ(board.terminal.out.find('\x1B'), std::string::npos) << c.name;
    EXPECT_EQ(board.terminal.out.find('\x07'), std::string::npos) << c.name;
    EXPECT_EQ(board.fs.openHandles(), 0) << c.name;
    for (std::size_t i = before; i < board.fs.calls().size(); ++i) {
      const Op op = board.fs.calls()[i].op;
      EXPECT_TRUE(op != Op::Write && op != Op::Truncate && op != Op::Finish) << c.name;
    }
    EXPECT_FALSE(board.fs.exists("/BOARD/AGES.BBS")) << c.name;
    // This is the host path of C:\BBSUSERS.DAT, the file that a run would create in the case
    // without a separator. The check may name it but must not leave it behind.
    EXPECT_FALSE(board.fs.exists("/BBSUSERS.DAT")) << c.name;
  }
}

TEST(BoardCheck, BoardCodesInTheTextsAreWarnedOfOneByOne) {
  Board board;
  // The last two pieces of the heading are there to be passed over: "@X1 " lacks its second
  // hexadecimal digit, and "@home.org" has no closing "@". The literal is split after \x01 because
  // the B that follows would otherwise be read as part of the hexadecimal escape.
  board.fs.addFile("/BOARD/KESTRL.CFG",
                   "1\r\n2\r\n\r\nAGES\r\n@X1EHi @HANGUP@ @X1 me@home.org\r\n|12x\x01"
                   "B\r\n@USER@@X0F\r\n");
  board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 "));
  EXPECT_EQ(board.check(), 1);
  const std::string& out = board.terminal.out;
  const std::vector<std::string> warnings = {
      "Line 5, the heading, holds the colour code \"@X1E\": the board changes its colours there, "
      "and so do the other forms.",
      "Line 5, the heading, holds \"@HANGUP@\", which the board may take for one of its macros "
      "(one of them hangs up on the caller); the other forms show it as it stands.",
      "Line 6, the footer, holds \"|12\", a colour code of other boards; the other forms show it "
      "as it stands.",
      "Line 6, the footer, holds byte 1 (Ctrl-A), which begins a colour code on other boards; the "
      "other forms show it as the character it is.",
      "Line 7, the title, holds \"@USER@\", which",
      "Line 7, the title, holds the colour code \"@X0F\"",
  };
  // Each search starts where the last warning was found, so the warnings must come in the order
  // listed: by line, and within a line by where the code stands.
  std::size_t at = 0;
  for (const std::string& warning : warnings) {
    at = out.find("  * " + warning, at);
    EXPECT_NE(at, std::string::npos) << warning << "\n" << out;
    // After a miss the search starts again from the top; otherwise npos would make all the later
    // warnings fail too and hide which one is missing.
    if (at == std::string::npos) at = 0;
  }
  EXPECT_EQ(out.find("\"@X1 "), std::string::npos) << "no code there";
  EXPECT_EQ(out.find("\"@home"), std::string::npos) << "no macro there";
}

TEST(BoardCheck, TheFormsArePlacedAndNoneIsWritten) {
  Board board;
  board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
  // Two users in the same age group, fewer than the 3 of --hide-below, so both the table of counts
  // and the preview must show "<3" in place of 2.
  board.fs.addFile("/BOARD/USERS.DAT", record("03-15-61 ") + record("03-15-61 "));
  board.fs.addDirectory("/BOARD/WEB");
  // As in the run: the JSON summary's directory is missing.
  EXPECT_EQ(board.check({"--ans", "--check", "--html=WEB/ages.html", "--json=/NOWHERE/a.json",
                         "--hide-below=3"}),
            76);
  const std::string& out = board.terminal.out;
  // The plain --ans takes its place from the display file, AGES.ANS beside AGES.BBS, while the
  // relative path of the web page is taken from the working directory /BOARD.
  EXPECT_NE(out.find("  display file   C:\\BOARD\\AGES.BBS  is  /BOARD/AGES.BBS\n"
                     "  ANSI screen    /BOARD/AGES.ANS  (its directory is there)\n"
                     "  web page       /BOARD/WEB/ages.html  (its directory is there)\n"
                     "  JSON summary   /NOWHERE/a.json  (its directory /NOWHERE is not there)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("The run would fail while writing the further forms:\n"
                     "  /NOWHERE/a.json: No such file or directory\n  error 76, Path not found\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  60 and over        <3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\xE2\x94\x82   <3 \xE2\x94\x82"), std::string::npos)
      << "the preview hides it";
  // The directories of these three are there, so a run could write them; the check must leave them
  // alone even though it finds a failure only at the JSON summary.
  for (const char* path : {"/BOARD/AGES.BBS", "/BOARD/AGES.ANS", "/BOARD/WEB/ages.html"}) {
    EXPECT_FALSE(board.fs.exists(path)) << path;
  }
}

TEST(BoardCheck, RecordsLeftOutAreToldAndANumberPastTheEndIsAWarning) {
  struct Case {
    std::string_view option;
    int status;
    std::string users;
    std::string oldest;  // the count of 60 and over
  };
  // Records count from 1, and those left out are also taken out of the unreadable dates. Leaving
  // out 1 keeps the blank record and one user of 65, so the counts are 1 and 1. Leaving out 2 and
  // 9 drops the blank one and keeps two users of 65; as 9 is past the last record, 3, it adds
  // nothing to the number left out and brings the warning.
  const std::vector<Case> cases = {
      {"--leave-out=1", 0,
       "Users: 3 records, 1 of them left out and not counted, 1 of them with a birth date that "
       "cannot be read\n",
       "1"},
      {"--leave-out=1-3", 0,
       "Users: 3 records, 3 of them left out and not counted, 0 of them with a birth date that "
       "cannot be read\n",
       "0"},
      {"--leave-out=2,9", 1,
       "Users: 3 records, 1 of them left out and not counted, 0 of them with a birth date that "
       "cannot be read\n",
       "2"},
  };
  for (const Case& c : cases) {
    Board board;
    board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
    board.fs.addFile("/BOARD/USERS.DAT",
                     record("03-15-61 ") + record("         ") + record("03-15-61 "));
    EXPECT_EQ(board.check({"--check", c.option}), c.status) << c.option;
    const std::string& out = board.terminal.out;
    EXPECT_NE(out.find(c.users), std::string::npos) << c.option << "\n" << out;
    // The count stands right-aligned in its column, so the nine blanks fit a count of one digit
    // only.
    EXPECT_NE(out.find("  60 and over" + std::string(9, ' ') + c.oldest + "\n"), std::string::npos)
        << c.option << "\n"
        << out;
    const bool warned = out.find(
                            "--leave-out names record 9, past the user file's last record "
                            "(3): it leaves out no one there.") != std::string::npos;
    // Checks both directions: the warning appears for record 9 and stays away for the two options
    // whose records all exist.
    EXPECT_EQ(warned, c.status == 1) << c.option << "\n" << out;
  }
}

TEST(BoardCheck, ADriveSetForTheBoardNeedsNoWarning) {
  Board board;
  // With the variable set, D: is a known drive and gives no warning, unlike a C: that merely falls
  // back to the root directory. Both the user file and the display file lie on it, so /dosd/BOARD
  // must exist for the status to be 0.
  board.environment.variables["KESTRL_DRIVE_D"] = "/dosd";
  board.fs.addDirectory("/dosd");
  board.fs.addDirectory("/dosd/BOARD");
  board.fs.addFile("/BOARD/KESTRL.CFG", config("D:\\BOARD\\", "D:\\BOARD\\AGES"));
  board.fs.addFile("/dosd/BOARD/USERS.DAT", record("03-15-61 "));
  EXPECT_EQ(board.check(), 0) << board.terminal.out;
  EXPECT_NE(board.terminal.out.find("D:\\BOARD\\USERS.DAT  is  /dosd/BOARD/USERS.DAT"),
            std::string::npos);
  // A drive that stands for a directory that is not there is no drive.
  Board missing;
  missing.environment.variables["KESTRL_DRIVE_C"] = "/nowhere";
  missing.fs.addFile("/BOARD/KESTRL.CFG", config("C:\\BOARD\\", "AGES"));
  // Error 68 is that of a drive that stands for nothing; the check does not fall back to the root
  // directory for C: once the variable is set.
  EXPECT_EQ(missing.check(), 68);
}

// The DOS emulator's configuration files give the letters that no
// KESTRL_DRIVE_x sets; the check shows where each came from, and the long
// host names that short names found.
TEST(BoardCheck, DriveLettersFromTheEmulatorsConfigurationShowTheirSource) {
  struct Case {
    std::string what;
    std::vector<std::string_view> arguments;
    std::map<std::string, std::string> variables;
    int status;
    std::vector<std::string> shown;
  };
  // C: and D: come from /etc/dosbox.conf, E: and F: from later.conf. The relative mount of F: is
  // only a warning, hence status 1. In the fourth case none.conf does not exist, yet the status is
  // 0, because files given on the command line replace the variable's list and it is not opened;
  // named on the command line, the same file is error 53.
  const std::vector<Case> cases = {
      {"a file given on the command line",
       {"--check", "--dosbox-conf=/etc/dosbox.conf"},
       {},
       0,
       {"user file      C:\\LONGBO~1\\USERS.DAT  is  /dos/c/LongBoardName/USERS.DAT  (LONGBO~1 "
        "is LongBoardName)\n",
        "\nDrives\n  C:  /dos/c  (/etc/dosbox.conf line 3)\n  D:  /dos/d  (/etc/dosbox.conf "
        "line 4)\n\n"}},
      {"KESTRL_DRIVE_D wins over the file",
       {"--check", "--dosbox-conf=/etc/dosbox.conf"},
       {{"KESTRL_DRIVE_D", "/dos"}},
       0,
       {"\nDrives\n  C:  /dos/c  (/etc/dosbox.conf line 3)\n  D:  /dos  (KESTRL_DRIVE_D)\n"}},
      {"files that KESTRL_DOSBOX_CONF lists, relative ones in the working directory",
       {"--check"},
       {{"KESTRL_DOSBOX_CONF", "/etc/dosbox.conf:later.conf"}},
       1,
       {"  C:  /dos/c  (/etc/dosbox.conf line 3)\n  D:  /dos/d  (/etc/dosbox.conf line 4)\n"
        "  E:  /dos/d  (later.conf line 2)\n",
        "  * later.conf line 3, \"mount f ../f\": a relative path, which the emulator takes "
        "from its own working directory; F: is left unset.\n"}},
      {"the command line's files take the place of KESTRL_DOSBOX_CONF's",
       {"--check", "--dosbox-conf=/etc/dosbox.conf"},
       {{"KESTRL_DOSBOX_CONF", "none.conf"}},
       0,
       {"  C:  /dos/c  (/etc/dosbox.conf line 3)\n"}},
      {"a file that is not there is error 53",
       {"--check", "--dosbox-conf=none.conf"},
       {},
       53,
       {"/dos/c/LongBoardName/none.conf: ", "error 53, File not found\n"}},
  };
  for (const Case& c : cases) {
    Board board("/dos/c/LongBoardName");
    for (const std::string directory : {"/dos", "/dos/c", "/dos/c/LongBoardName", "/dos/d"}) {
      board.fs.addDirectory(directory);
    }
    board.fs.addFile("/etc/dosbox.conf",
                     "[sdl]\r\n[autoexec]\r\nmount c /dos/c\r\nMOUNT D /dos/d\r\n");
    board.fs.addFile("/dos/c/LongBoardName/later.conf",
                     "[autoexec]\nmount e /dos/d\nmount f ../f\n");
    // LONGBO~1 is the short form of LongBoardName, its first six letters in capitals with a
    // number. No directory of that name exists here, so the user file is found only if the short
    // name is matched to the long one.
    board.fs.addFile("/dos/c/LongBoardName/KESTRL.CFG", config("C:\\LONGBO~1\\", "AGES"));
    board.fs.addFile("/dos/c/LongBoardName/USERS.DAT", record("03-15-61 "));
    for (const auto& [name, value] : c.variables) board.environment.variables[name] = value;
    EXPECT_EQ(board.check(c.arguments), c.status) << c.what << "\n" << board.terminal.out;
    for (const std::string& shown : c.shown) {
      EXPECT_NE(board.terminal.out.find(shown), std::string::npos)
          << c.what << ": " << shown << "\n"
          << board.terminal.out;
    }
  }
}

TEST(BoardCheck, ColoursOnlyOnATerminalThatTakesThem) {
  struct Case {
    bool terminal;
    std::string term;
    bool noColour;
    bool colour;
  };
  // Only the first row expects colours. Each of the others changes one thing: output that is no
  // terminal, a TERM of dumb or vt100, no TERM at all, or NO_COLOR being set.
  for (const Case& c : std::vector<Case>{{true, "xterm", false, true},
                                         {false, "xterm", false, false},
                                         {true, "dumb", false, false},
                                         {true, "vt100", false, false},
                                         {true, "", false, false},
                                         {true, "xterm", true, false}}) {
    Board board;
    board.terminal.stdoutTerminal = c.terminal;
    // An empty term stands for a TERM that is not set, so the variable is removed rather than
    // given an empty value.
    if (c.term.empty()) {
      board.environment.variables.erase("TERM");
    } else {
      board.environment.variables["TERM"] = c.term;
    }
    if (c.noColour) board.environment.variables["NO_COLOR"] = "";
    board.fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
    board.check();
    // The configuration holds no escape byte, so one in the output can come only from the check's
    // own colours. The status is left aside, as it is not what this test is about.
    EXPECT_EQ(board.terminal.out.find('\x1b') != std::string::npos, c.colour)
        << c.terminal << " " << c.term << " " << c.noColour;
  }
}

}  // namespace
}  // namespace kestrl::check
