/*
 * Runs the whole sequence of steps against a board held in memory and checks what it leaves
 * behind: the order of the hook calls, the results, the files written and the handles still open.
 * Each test builds a Board, changes its files, options or planned failures, and then calls run(),
 * so the arranging has to come first. The recorded calls show how far a run got and which file or
 * form it was busy with, and the StepResults show what was finished by then. A failure is expected
 * in the results, not as an exception.
 */
#include "steps/run_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "files/file_facility.h"
#include "settings/run_settings.h"
#include "support/fake_host.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::steps {
namespace {

using testing::FakeClock;
using testing::FakeEnvironment;
using testing::FakeFileSystem;
using testing::FakeTerminal;
using testing::Op;
using F = host::HostFailure;

// The hooks' calls, one line each, and what a test has a hook do.
class RecordingHooks final : public StepHooks {
 public:
  std::vector<std::string> calls;
  // Does nothing unless a test replaces it. It may throw, which then counts as a failure inside
  // the step that is beginning.
  std::function<void(Step)> atBegin = [](Step) {};

  void beginStep(Step step) override {
    // Recorded before atBegin runs, so the step is in the list even when atBegin throws.
    calls.push_back("begin " + name(step));
    atBegin(step);
  }
  void progressName(const text::Text& progress) override {
    calls.push_back("progress " + std::string(progress.bytes()));
  }
  void resolved(Step step, const files::FileFacility::ResolvedName& resolvedName) override {
    calls.push_back("resolved " + name(step) + " " + resolvedName.hostPath);
  }
  void atForm(std::optional<settings::FormKind> form) override {
    // An empty form means that no form is being worked on any more, which gets a line of its own
    // so that the order can be checked.
    calls.push_back(form ? "form " + std::string(settings::optionOf(*form)) : "no form");
  }
  void failed(Step step, const RunError& error) override {
    calls.push_back("failed " + name(step) + " " +
                    std::to_string(static_cast<int>(error.number())));
  }

  static std::string name(Step step) {
    switch (step) {
      case Step::ReadConfiguration:
        return "configuration";
      case Step::ReadDesign:
        return "design";
      case Step::TakeRunDate:
        return "date";
      case Step::ScanUserFile:
        return "scan";
      case Step::ProgressName:
        return "progress";
      case Step::WriteDisplayScreen:
        return "screen";
      case Step::WriteFurtherForms:
        return "further";
      case Step::CloseAll:
        return "close";
    }
    // Reached only by a value that is none of the enumerators, as each case above returns.
    return "?";
  }
};

// A board in memory with two users of 50 on the run's date, and the steps'
// hooks.
struct Board {
  // Members are built in this order and destroyed in reverse: the pool has to exist before its
  // scope, and the file system, clock, terminal and environment before the host and the file
  // facility that are built from them.
  text::TextPool pool;
  text::ScopedTextPool scope{pool};
  FakeFileSystem fs{"/BOARD"};
  FakeClock clock{{1993, 8, 20}};
  FakeTerminal terminal;
  FakeEnvironment environment;
  Host host{fs, clock, terminal, environment};
  files::FileFacility files{fs};
  RecordingHooks hooks;
  StepOptions options;

  Board() {
    // AGES gives the display file its name, AGES.BBS, and the last line is the title. Tests that
    // add this file again do so to change what the first step reads.
    fs.addFile("/BOARD/KESTRL.CFG", "1\r\n2\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n");
    std::string record(256, ' ');
    // A record is 256 bytes with the birth date in the 9 bytes from offset 91. Born 08-20-43 and
    // run on 08-20-1993, a user turns 50 that day and counts in group 9; two records make the 512
    // bytes checked below.
    record.replace(91, 9, "08-20-43 ");
    fs.addFile("/BOARD/USERS.DAT", record + record);
  }
  StepResults run() { return runSteps(files, host, hooks, options); }
};

TEST(RunStepsTest, TheStepsInTheirOrder) {
  Board board;
  const StepResults results = board.run();
  const FakeFileSystem& fs = board.fs;
  const RecordingHooks& hooks = board.hooks;
  // The design and date steps have no resolved line, as no template or labels file is named here,
  // and without further forms their step doesn't begin at all.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{
                             "begin configuration",
                             "resolved configuration /BOARD/KESTRL.CFG",
                             "begin design",
                             "begin date",
                             "begin scan",
                             "resolved scan /BOARD/USERS.DAT",
                             "begin progress",
                             "progress AGES.BBS",
                             "begin screen",
                             "resolved screen /BOARD/AGES.BBS",
                             "begin close",
                         }));
  EXPECT_FALSE(results.failure);
  ASSERT_TRUE(results.config);
  EXPECT_EQ(results.config->title.bytes(), "Title");
  ASSERT_TRUE(results.scan);
  EXPECT_EQ(results.scan->records, 2);
  EXPECT_EQ(results.scan->length, 512);
  EXPECT_EQ(results.buckets.counter(9), 2);  // 50 on the run's date
  EXPECT_TRUE(fs.exists("/BOARD/AGES.BBS"));
  EXPECT_EQ(fs.openHandles(), 0);
}

// A failure ends the steps where it happens: the name of the step's file
// as it resolved, the failure, then every file closed.
TEST(RunStepsTest, AFailureEndsTheSteps) {
  struct Case {
    std::string name;
    std::function<void(Board&)> arrange;
    Step step;
    ErrorNumber number;
    // Only the end of the recorded calls is compared, so a case needn't repeat the steps that went
    // well before it.
    std::vector<std::string> lastCalls;
  };
  const std::vector<Case> cases = {
      {"a configuration of one line",
       [](Board& board) { board.fs.addFile("/BOARD/KESTRL.CFG", "1\r\n"); },
       Step::ReadConfiguration,
       ErrorNumber::InputPastEndOfFile,
       {"begin configuration", "resolved configuration /BOARD/KESTRL.CFG",
        "failed configuration 62"}},
      {"a template not there",
       [](Board& board) { board.options.design.templateFile = "NONE.BBS"; },
       Step::ReadDesign,
       ErrorNumber::FileNotFound,
       {"begin design", "resolved design /BOARD/NONE.BBS", "failed design 53"}},
      {"a labels file with a mistake",
       [](Board& board) {
         board.fs.addFile("/BOARD/L.TXT", "under=young\n");
         board.options.design.labelsFile = "L.TXT";
       },
       Step::ReadDesign,
       ErrorNumber::SyntaxError,
       {"begin design", "resolved design /BOARD/L.TXT", "failed design 2"}},
      {"the user file unreadable",
       [](Board& board) { board.fs.failNext(Op::ReadRecord, F::IoError); },
       Step::ScanUserFile,
       ErrorNumber::DeviceIoError,
       {"begin scan", "resolved scan /BOARD/USERS.DAT", "failed scan 57"}},
      {"the user file unreadable, and then not closed",
       [](Board& board) {
         board.fs.failNext(Op::ReadRecord, F::IoError);
         // The failing close is set up only when the scan begins, so that no close in an earlier
         // step can use it up. Both failures reach the hooks, but the results keep the first one,
         // the scan's.
         board.hooks.atBegin = [&board](Step step) {
           if (step == Step::ScanUserFile) board.fs.failNext(Op::Close, F::IoError);
         };
       },
       Step::ScanUserFile,
       ErrorNumber::DeviceIoError,
       {"resolved scan /BOARD/USERS.DAT", "failed scan 57", "failed close 57"}},
      {"no memory for the progress line",
       [](Board& board) {
         // An exception that is no RunError has to be turned into one as well: bad_alloc becomes
         // number 7. This step resolves no file before it fails, so the name reported is still the
         // user file from the scan.
         board.hooks.atBegin = [](Step step) {
           if (step == Step::ProgressName) throw std::bad_alloc();
         };
       },
       Step::ProgressName,
       ErrorNumber::OutOfMemory,
       {"begin progress", "resolved progress /BOARD/USERS.DAT", "failed progress 7"}},
      {"the display file not written",
       [](Board& board) { board.fs.failNext(Op::Write, F::MediumFull); },
       Step::WriteDisplayScreen,
       ErrorNumber::DiskFull,
       {"begin screen", "resolved screen /BOARD/AGES.BBS", "failed screen 61"}},
      {"a further form not written",
       [](Board& board) {
         // The directory isn't there. Placing the form doesn't notice; only writing it does, so
         // the failure belongs to the later step and the display file has been written by then.
         board.options.forms = {{settings::FormKind::Ascii, "/ELSEWHERE/AGES.ASC"}};
       },
       Step::WriteFurtherForms,
       ErrorNumber::PathNotFound,
       {"begin further", "form --asc", "resolved further /ELSEWHERE/AGES.ASC",
        "failed further 76"}},
      {"a further form over the user file",
       [](Board& board) {
         // Forms are placed at the start of the display screen's step, so the refusal is reported
         // under that step and not under the one that writes the forms.
         board.options.forms = {{settings::FormKind::Json, "/BOARD/USERS.DAT"}};
       },
       Step::WriteDisplayScreen,
       ErrorNumber::SyntaxError,
       {"begin screen", "form --json", "form --json", "resolved screen /BOARD/AGES.BBS",
        "failed screen 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.arrange(board);
    const StepResults results = board.run();
    const std::vector<std::string>& calls = board.hooks.calls;
    ASSERT_TRUE(results.failure);
    EXPECT_EQ(results.failure->step, c.step);
    EXPECT_EQ(results.failure->number, c.number);
    // Without this check, a shorter list would put the start of the tail before begin(), which is
    // undefined.
    ASSERT_GE(calls.size(), c.lastCalls.size());
    const auto tail = calls.end() - static_cast<std::ptrdiff_t>(c.lastCalls.size());
    EXPECT_EQ(std::vector<std::string>(tail, calls.end()), c.lastCalls);
    // What a finished step produced stays in the results after a later failure: the configuration
    // is missing only when reading it failed, and the scan's figures are there only for steps
    // after the scan. The second check relies on the enumerators standing in running order.
    EXPECT_EQ(results.config.has_value(), c.step != Step::ReadConfiguration);
    EXPECT_EQ(results.scan.has_value(), c.step > Step::ScanUserFile);
    EXPECT_EQ(board.fs.openHandles(), 0);
  }
}

// The forms are placed before the display file is written, and written
// after it, each at its form's site.
TEST(RunStepsTest, FurtherFormsArePlacedFirstAndWrittenAfterTheDisplayFile) {
  Board board;
  // An empty path takes its name from the display file, so AGES.BBS gives AGES.ASC in the same
  // directory; a given path is kept as it is.
  board.options.forms = {{settings::FormKind::Ascii, ""},
                         {settings::FormKind::Json, "/BOARD/A.JSN"}};
  const StepResults results = board.run();
  EXPECT_FALSE(results.failure);
  const std::vector<std::string>& calls = board.hooks.calls;
  // The "no form" line has to come before the display file is resolved, or a failure in writing
  // that file would seem to belong to the --asc form.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 8, calls.end()),
            (std::vector<std::string>{"begin screen", "form --asc", "no form",
                                      "resolved screen /BOARD/AGES.BBS", "begin further",
                                      "form --asc", "form --json", "begin close"}));
  // One path for each requested form, in the order of the requests.
  EXPECT_EQ(results.formPaths,
            (std::vector<std::optional<std::string>>{"/BOARD/AGES.ASC", "/BOARD/A.JSN"}));
  EXPECT_TRUE(board.fs.exists("/BOARD/AGES.BBS"));
  EXPECT_TRUE(board.fs.exists("/BOARD/AGES.ASC"));
  EXPECT_TRUE(board.fs.exists("/BOARD/A.JSN"));
}

// The template, the labels, the code page and the groups reach the
// display file and the forms.
TEST(RunStepsTest, TheDesignDrawsTheScreenAndTheForms) {
  Board board;
  board.fs.addFile("/BOARD/T.BBS", "{title}|{label1}={#1}|{label2}={#2}|{label3}={#3}\r\n");
  // {low} is filled with the group's lowest age, so the oldest group here becomes "40 et plus".
  board.fs.addFile("/BOARD/L.TXT", "over={low} et plus\ngroup1=moins de 40\nusers=Membres\n");
  board.options.design.templateFile = "T.BBS";
  board.options.design.labelsFile = "L.TXT";
  board.options.design.codePage = 850;
  // One edge makes two groups, under 40 and from 40 up. Both users are 50, so they count in group
  // 1 and group 0 stays empty.
  board.options.design.groups = *stats::AgeGroups::fromEdges(std::vector<int>{40});
  board.options.forms = {{settings::FormKind::Json, ""}};
  const StepResults results = board.run();
  ASSERT_FALSE(results.failure) << results.designRefusal;
  // Two groups: the line naming a third is left out.
  EXPECT_EQ(board.fs.contents("/BOARD/AGES.BBS"), "");
  EXPECT_EQ(results.buckets.counter(1), 2);
  EXPECT_NE(board.fs.contents("/BOARD/AGES.JSON")
                .find("{\"label\": \"40 et plus\", \"lower\": 40, \"upper\": null, \"count\": 2}"),
            std::string::npos);
  Board again;
  again.fs.addFile("/BOARD/T.BBS", "{title}|{label1}={#1}|{label2}={#2}\r\n");
  again.fs.addFile("/BOARD/L.TXT", "over={low} et plus\ngroup1=moins de 40\n");
  // The copied design brings the code page and the groups along, but its file names are looked up
  // in this board's own file system, which is why both files are added again above.
  again.options.design = board.options.design;
  ASSERT_FALSE(again.run().failure);
  // "|40" would be a colour code of other boards: a blank sets the label apart.
  EXPECT_EQ(again.fs.contents("/BOARD/AGES.BBS"), "Title  |moins de 40=   0| 40 et plus=   2\r\n");
}

// A form refused its place ends the steps before the display file is
// touched, with the line that says why.
TEST(RunStepsTest, AFormOverABoardFileWritesNothing) {
  Board board;
  board.options.forms = {{settings::FormKind::Ansi, "/BOARD/KESTRL.CFG"}};
  const StepResults results = board.run();
  ASSERT_TRUE(results.failure);
  EXPECT_EQ(results.failure->number, ErrorNumber::SyntaxError);
  // The line has to name the board file that was in the way; the error number alone wouldn't tell
  // which one.
  EXPECT_NE(results.formRefusal.find("KESTRL.CFG"), std::string::npos) << results.formRefusal;
  EXPECT_FALSE(board.fs.exists("/BOARD/AGES.BBS"));
  EXPECT_EQ(board.fs.openHandles(), 0);
}

// "~" in a DOSBox mount line is the home of the user the run goes as: the
// owner's from the account when the run took that user on, else HOME.
TEST(RunStepsTest, TheHomeOfAMountLineIsThatOfTheUserTheRunGoesAs) {
  struct Case {
    std::string name;
    host::RunsAs runsAs;
    std::string home;       // HOME
    std::string drive;      // C:'s directory, empty: unset
    std::string noteWords;  // the note, when C: is unset
  };
  const std::vector<Case> cases = {
      {"the run's own user: HOME", {}, "/root", "/root/dos", ""},
      {"the owner taken on: the account's home",
       {"bbs", "/BOARD", "/home/bbs"},
       "/root",
       "/home/bbs/dos",
       ""},
      {"no HOME",
       {},
       "",
       "",
       "\"~\", with no home directory known (HOME is not set); C: is left unset"},
      {"an account without a home",
       {"bbs", "/BOARD", ""},
       "/root",
       "",
       "\"~\", with no home directory known (the account of bbs gives none); C: is left unset"},
  };
  for (const Case& c : cases) {
    Board board;
    // Both possible homes have a dos directory, so picking the wrong one shows up as a wrong path
    // and not just as an unset drive.
    board.fs.addDirectory("/root/dos");
    board.fs.addDirectory("/home/bbs/dos");
    board.fs.addFile("/dosbox.conf", "[autoexec]\nmount c ~/dos\n");
    testing::FakeIdentity identity(board.fs);
    identity.runsAs = c.runsAs;
    // The host and the options hold only pointers to the identity and the settings, so both locals
    // have to stay alive until run() returns.
    board.host.identity = &identity;
    settings::RunSettings settings;
    settings.emulatorFiles = {{"dosbox.conf", "/dosbox.conf"}};
    settings.home = c.home;
    board.options.driveSettings = &settings;
    const StepResults results = board.run();
    // The drives are there even when C: could not be set; the empty root and a single note tell of
    // that.
    ASSERT_TRUE(results.drives) << c.name;
    EXPECT_EQ(results.runsAs.user, c.runsAs.user) << c.name;
    EXPECT_EQ(results.drives->map.rootOf('C'), c.drive) << c.name;
    if (c.noteWords.empty()) {
      EXPECT_TRUE(results.drives->notes.empty()) << c.name;
    } else {
      ASSERT_EQ(results.drives->notes.size(), 1u) << c.name;
      EXPECT_EQ(results.drives->notes[0].words, c.noteWords) << c.name;
    }
  }
}

// The log is placed with the forms (with none of them too), never over a
// board's file or a form's; the steps write nothing to it.
TEST(RunStepsTest, TheLogIsPlacedWithTheFormsAndNotWritten) {
  struct Case {
    std::string log;
    std::vector<settings::FormRequest> forms;
    std::string refusal;  // empty: placed
  };
  // A log is refused by the file it leads to, not by its spelling: kestrl.cfg matches KESTRL.CFG
  // despite the case, and SUB/../USERS.DAT comes down to the user file. The last case clashes with
  // a name that was derived for a form and that no option spelled out.
  const std::vector<Case> cases = {
      {"KESTRL.LOG", {}, ""},
      {"/ELSEWHERE/K.LOG", {{settings::FormKind::Json, ""}}, ""},
      {"kestrl.cfg", {}, "--log=kestrl.cfg names the configuration, /BOARD/KESTRL.CFG"},
      {"SUB/../USERS.DAT", {}, "--log=SUB/../USERS.DAT names the user file, /BOARD/USERS.DAT"},
      {"/BOARD/AGES.BBS", {}, "--log=/BOARD/AGES.BBS names the display file, /BOARD/AGES.BBS"},
      {"AGES.JSON",
       {{settings::FormKind::Json, ""}},
       "--log=AGES.JSON names the file of --json, /BOARD/AGES.JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    Board board;
    board.options.log = c.log;
    board.options.forms = c.forms;
    const StepResults results = board.run();
    if (c.refusal.empty()) {
      EXPECT_FALSE(results.failure);
      ASSERT_TRUE(results.logPath);
      // A relative log lands in the board's directory, so KESTRL.LOG becomes /BOARD/KESTRL.LOG; an
      // absolute one is kept.
      EXPECT_EQ(*results.logPath, c.log.starts_with('/') ? c.log : "/BOARD/" + c.log);
      EXPECT_FALSE(board.fs.exists(*results.logPath));
      EXPECT_TRUE(board.fs.exists("/BOARD/AGES.BBS"));
    } else {
      ASSERT_TRUE(results.failure);
      EXPECT_EQ(results.failure->number, ErrorNumber::SyntaxError);
      // Only the start is compared: the option as it was typed, then the file it would have
      // overwritten by its full path.
      EXPECT_TRUE(results.formRefusal.starts_with(c.refusal)) << results.formRefusal;
      // Not one write may have been tried, so the refusal has to come before the display file and
      // the forms are begun.
      EXPECT_EQ(board.fs.callsOf(Op::Write), 0);
    }
  }
}

}  // namespace
}  // namespace kestrl::steps
