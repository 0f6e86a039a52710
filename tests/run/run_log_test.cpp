/*
 * Checks the line that a run adds to the file named by --log: its wording, when it is added and
 * when it is held back. The two functions that word the line are checked directly, and the rest
 * goes through runProgram against a fake file system, clock, terminal and environment. The fixture
 * keeps the file system and the clock from one run to the next within a test, so later runs append
 * to what earlier ones left, while each run() starts with a new terminal. A test that needs a bare
 * board replaces the file system first.
 */
#include "run/run_log.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/program_run.h"
#include "support/fake_host.h"

namespace kestrl::run {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeTerminal;
using testing::Op;
using testing::Opening;
using F = host::HostFailure;

TEST(RunLog, TheLineSaysTheMomentTheStatusAndTheCountsOrTheError) {
  // Month, day, hour, minute and second are all single digits, so the expected 2026-01-02 04:05:06
  // also proves that each is padded to two.
  const host::LocalTime when{{2026, 1, 2}, 4, 5, 6};
  EXPECT_EQ(logLine(when, 53, "/BOARD/KESTRL.CFG: No such file or directory (error 53)"),
            "2026-01-02 04:05:06 status 53: /BOARD/KESTRL.CFG: No such file or directory "
            "(error 53)");
  // The counts lie on both sides of the threshold 5 used below. The last argument 0 of the first
  // call hides nothing, so 1, 4 and 2 are written as they are.
  const std::array<float, stats::kAgeGroupCount> counts = {0, 1, 4, 5, 12, 3000, 0, 0, 0, 0, 2, 9};
  EXPECT_EQ(countsForLog(3035, 2, 1, counts, 0),
            "records 3035, left out 2, unreadable 1, counts 0 1 4 5 12 3000 0 0 0 0 2 9");
  // With 5 as the threshold, 1, 4 and 2 become <5, but 5 itself is shown and 0 stays 0: an empty
  // group is not hidden.
  EXPECT_EQ(countsForLog(3035, 0, 0, counts, 5),
            "records 3035, left out 0, unreadable 0, counts 0 <5 <5 5 12 3000 0 0 0 0 <5 9");
}

// The empty third line leaves USERS.DAT to be found in /BOARD, and screenBase on the fourth names
// the display file: AGES gives /BOARD/AGES.BBS.
std::string config(const std::string& screenBase) {
  return "one\r\ntwo\r\n\r\n" + screenBase + "\r\nHeading\r\nFooter\r\nTitle\r\n";
}

// A record whose birth date makes its user 50 on the fake clock's day.
std::string fifty() {
  // The date goes in at offset 91, nine characters for nine, so the record keeps its 256 bytes.
  // Born on 08-20-43, the user turns 50 exactly on 1993-08-20 and counts in the tenth group, 50 -
  // 54.
  std::string record(256, ' ');
  record.replace(91, 9, "08-20-43 ");
  return record;
}

// Holds a board whose configuration and three users give a run that succeeds. Tests reach other
// outcomes by changing these members between runs.
class RunLogTest : public ::testing::Test {
 protected:
  FakeFileSystem fs{"/BOARD"};
  // Only the date is set here. The time 04:30:00 in the expected log lines is the fake clock's
  // own, until a test moves it.
  FakeClock clock{{1993, 8, 20}};
  FakeTerminal terminal;
  testing::FakeEnvironment environment;

  RunLogTest() {
    fs.addFile("/BOARD/KESTRL.CFG", config("AGES"));
    fs.addFile("/BOARD/USERS.DAT", fifty() + fifty() + fifty());
  }
  int run(std::vector<std::string_view> arguments) {
    // A new terminal each time means that terminal.out and terminal.error hold the last run's
    // output alone.
    terminal = FakeTerminal();
    // This host is given no identity; the test about the board's owner builds its own for that
    // reason.
    steps::Host host{fs, clock, terminal, environment};
    return runProgram(host, arguments);
  }
};

TEST_F(RunLogTest, EachRunAddsItsLineGoodOrFailed) {
  EXPECT_EQ(run({"--log=KESTRL.LOG"}), 0);
  EXPECT_EQ(terminal.error, "");
  // The clock is moved between runs so that each line can be told from the others by its time.
  clock.minute_ = 31;
  // The full path and the bare KESTRL.LOG reach the same file. Leaving out record 3 leaves two
  // users in the group, which is below 5 and so is logged as <5.
  EXPECT_EQ(run({"--hide-below=5", "--log=/BOARD/KESTRL.LOG", "--leave-out=3"}), 0);
  // A configuration of one line makes the next run fail with 62 as it reads on past the end. That
  // run must still add its line, after the two good ones.
  fs.addFile("/BOARD/KESTRL.CFG", "one\r\n");
  clock.date_.day = 21;
  EXPECT_EQ(run({"--log=KESTRL.LOG"}), 62);
  EXPECT_EQ(terminal.error, "kestrl: /BOARD/KESTRL.CFG: Input past end of file (error 62)\n");
  EXPECT_EQ(fs.contents("/BOARD/KESTRL.LOG"),
            "1993-08-20 04:30:00 status 0: records 3, left out 0, unreadable 0, "
            "counts 0 0 0 0 0 0 0 0 0 3 0 0\n"
            "1993-08-20 04:31:00 status 0: records 3, left out 1, unreadable 0, "
            "counts 0 0 0 0 0 0 0 0 0 <5 0 0\n"
            "1993-08-21 04:31:00 status 62: /BOARD/KESTRL.CFG: Input past end of file "
            "(error 62)\n");
  // Nothing else was made, and each line went out in one write.
  EXPECT_EQ(fs.openHandles(), 0);
}

TEST_F(RunLogTest, AMissingConfigurationAndAFormRefusedAreLoggedWithTheirLines) {
  // An empty board takes away both files that the fixture made, so the first run fails on the
  // configuration and yet creates the log.
  fs = FakeFileSystem{"/BOARD"};
  EXPECT_EQ(run({"--log=/BOARD/KESTRL.LOG"}), 53);
  fs.addFile("/BOARD/KESTRL.CFG", config("AGES"));
  // USERS.DAT has not been put back, so the refusal rests on the path that the form names, not on
  // a file being there.
  EXPECT_EQ(run({"--json=USERS.DAT", "--log=KESTRL.LOG"}), 2);
  EXPECT_EQ(fs.contents("/BOARD/KESTRL.LOG"),
            "1993-08-20 04:30:00 status 53: /BOARD/KESTRL.CFG: No such file or directory "
            "(error 53)\n"
            "1993-08-20 04:30:00 status 2: --json=USERS.DAT names the user file, "
            "/BOARD/USERS.DAT: a form is never written over it (error 2)\n");
}

TEST_F(RunLogTest, ALogOverABoardFileOrAFormsIsRefusedAndGetsNoLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    int status;
    std::string error;  // the standard error's lines
  };
  const std::string never = ": the log is never written over it";
  // Each case reaches a protected file by another spelling: the plain name, a name in the wrong
  // case, a path with ./ in front, and the file another option of the same line has claimed.
  // AGES.BBS does not exist yet and is refused all the same.
  const std::vector<Case> cases = {
      {{"--log=KESTRL.CFG"},
       2,
       "kestrl: --log=KESTRL.CFG names the configuration, /BOARD/KESTRL.CFG" + never +
           " (error 2)\n"},
      {{"--log=users.dat"},
       2,
       "kestrl: --log=users.dat names the user file, /BOARD/USERS.DAT" + never + " (error 2)\n"},
      {{"--log=./AGES.BBS"},
       2,
       "kestrl: --log=./AGES.BBS names the display file, /BOARD/AGES.BBS" + never + " (error 2)\n"},
      {{"--ans=A.LOG", "--log=A.LOG"},
       2,
       "kestrl: --log=A.LOG names the file of --ans=A.LOG, /BOARD/A.LOG: the log needs a file "
       "of its own (error 2)\n"},
  };
  for (const Case& c : cases) {
    // The same line is tried as a run and as a check. Both must give the same status and leave the
    // board alone.
    for (const bool check : {false, true}) {
      fs = FakeFileSystem{"/BOARD"};
      fs.addFile("/BOARD/KESTRL.CFG", config("AGES"));
      fs.addFile("/BOARD/USERS.DAT", fifty());
      std::vector<std::string_view> arguments = c.arguments;
      // --check goes in front, so the --log option stays last and c.arguments.back() still names
      // the case in the label.
      if (check) arguments.insert(arguments.begin(), "--check");
      const std::string label = std::string(c.arguments.back()) + (check ? " (check)" : "");
      EXPECT_EQ(run(arguments), c.status) << label;
      if (!check) {
        EXPECT_EQ(terminal.error, c.error) << label;
      }
      EXPECT_EQ(fs.callsOf(Op::Write), 0) << label;
      EXPECT_EQ(fs.contents("/BOARD/KESTRL.CFG"), config("AGES")) << label;
      EXPECT_EQ(fs.contents("/BOARD/USERS.DAT"), fifty()) << label;
      EXPECT_FALSE(fs.exists("/BOARD/AGES.BBS")) << label;
      EXPECT_FALSE(fs.exists("/BOARD/A.LOG")) << label;
    }
  }

  // A run that ends before the forms are placed looks at the log then: no
  // KESTRL.CFG is made of a log's line.
  fs = FakeFileSystem{"/BOARD"};
  // The missing configuration decides the status, 53. The refused log only adds a second line on
  // the standard error, and neither spelling of the name may exist afterwards.
  EXPECT_EQ(run({"--log=kestrl.cfg"}), 53);
  EXPECT_EQ(terminal.error,
            "kestrl: /BOARD/KESTRL.CFG: No such file or directory (error 53)\n"
            "kestrl: the log was not written: --log=kestrl.cfg names the configuration, "
            "/BOARD/KESTRL.CFG" +
                never + "\n");
  EXPECT_FALSE(fs.exists("/BOARD/KESTRL.CFG"));
  EXPECT_FALSE(fs.exists("/BOARD/kestrl.cfg"));
}

TEST_F(RunLogTest, ALogThatCannotBeWrittenIsSaidAndTheRunsStatusStands) {
  struct Case {
    std::string name;
    std::function<void(FakeFileSystem&)> arrange;
    std::string log;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"missing directory", [](FakeFileSystem&) {}, "--log=/NODIR/K.LOG",
       "/NODIR/K.LOG: No such file or directory (error 76)"},
      {"a directory", [](FakeFileSystem& board) { board.addDirectory("/BOARD/LOGS"); },
       "--log=LOGS", "/BOARD/LOGS: Is a directory (error 75)"},
      {"refused",
       [](FakeFileSystem& board) {
         // Only opening for append is refused, which is how the log is opened, so the rest of the
         // run goes on untouched.
         board.refuseOpening("/BOARD/K.LOG", Opening::Append, F::AccessRefused);
       },
       "--log=K.LOG", "/BOARD/K.LOG: Permission denied (error 75)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs = FakeFileSystem{"/BOARD"};
    fs.addFile("/BOARD/KESTRL.CFG", config("AGES"));
    fs.addFile("/BOARD/USERS.DAT", fifty());
    c.arrange(fs);
    // The status stays 0 although the log failed: the display file was made, as the check for
    // AGES.BBS below confirms.
    EXPECT_EQ(run({c.log}), 0);
    EXPECT_EQ(terminal.error, "kestrl: the log was not written: " + c.error + "\n");
    EXPECT_TRUE(fs.exists("/BOARD/AGES.BBS"));
    EXPECT_EQ(fs.openHandles(), 0);
  }
}

TEST_F(RunLogTest, NoLineIsWrittenBeforeTheBoardsOwnerIsTakenOn) {
  testing::FakeIdentity identity(fs);
  // The failure is set before the run, so taking on the owner's identity fails and the run ends
  // with 70. Creating the log at that point would leave a file made under the wrong user.
  identity.failure = {F::AccessRefused, "Operation not permitted"};
  terminal = FakeTerminal();
  steps::Host host{fs, clock, terminal, environment, &identity};
  const std::vector<std::string_view> arguments = {"--log=KESTRL.LOG"};
  EXPECT_EQ(runProgram(host, arguments), 70);
  EXPECT_FALSE(fs.exists("/BOARD/KESTRL.LOG"));
  // Only the end of the output is compared, because the line for the failure itself comes before
  // it.
  EXPECT_TRUE(terminal.error.ends_with(
      "kestrl: the log was not written: the run ended before it took on the board's owner\n"))
      << terminal.error;
}

TEST_F(RunLogTest, TheCheckNamesTheLogAndAddsNothing) {
  // The check without a log gives the status to compare with, so the test holds whatever that
  // status is.
  const int status = run({"--check"});
  EXPECT_EQ(run({"--check", "--log=KESTRL.LOG"}), status);
  EXPECT_NE(terminal.out.find("  log            /BOARD/KESTRL.LOG  (a run adds its line)\n"),
            std::string::npos)
      << terminal.out;
  // A log directory that is not there is reported in the listing but does not change the check's
  // status.
  EXPECT_EQ(run({"--check", "--log=/NODIR/KESTRL.LOG"}), status);
  EXPECT_NE(terminal.out.find("/NODIR/KESTRL.LOG  (its directory /NODIR is not there)\n"),
            std::string::npos)
      << terminal.out;
  EXPECT_FALSE(fs.exists("/BOARD/KESTRL.LOG"));
  // The file system is shared by all three checks, so this counts the writes of every one of them.
  EXPECT_EQ(fs.callsOf(Op::Write), 0);
}

}  // namespace
}  // namespace kestrl::run
