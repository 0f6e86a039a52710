/*
 * Checks how readCommandLine turns the arguments into a command with its options, or into a
 * mistake with the full text to show. Most tests walk a table of argument lists and compare the
 * result field by field; a good line has an empty mistake. Together the tables fix the rules that
 * hold between options: what may be repeated, what may follow what, and that help beats everything
 * else. The last two tests look at the usage texts themselves, their width and what each
 * platform's text says.
 */
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrl::settings {
namespace {

TEST(CommandLine, ReadsTheOptionsAndNamesEveryMistake) {
  struct Case {
    std::vector<std::string_view> arguments;
    Command command;
    std::string mistake;
  };
  // No arguments at all is a plain run. /? is taken as help, but any other word with a slash in
  // front is an unknown option, and a bare word is an unexpected argument. --dosbox-conf gives the
  // same mistake with no = and with nothing after it.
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
      {{"--dosbox-conf"},
       Command::Mistake,
       "kestrl: --dosbox-conf needs a file, as in --dosbox-conf=dosbox.conf (try 'kestrl "
       "--help')\n"},
      {{"--dosbox-conf="},
       Command::Mistake,
       "kestrl: --dosbox-conf needs a file, as in --dosbox-conf=dosbox.conf (try 'kestrl "
       "--help')\n"},
      {{"--check", "now"},
       Command::Mistake,
       "kestrl: unexpected argument 'now' after --check (try 'kestrl --help')\n"},
  };
  for (const Case& c : cases) {
    const CommandLine line = readCommandLine(c.arguments);
    // The first case has no arguments, so its label must not reach for arguments[0].
    EXPECT_EQ(line.command, c.command) << (c.arguments.empty() ? "" : c.arguments[0]);
    EXPECT_EQ(line.mistake, c.mistake);
  }
}

TEST(CommandLine, HelpWinsWhereverItStands) {
  // The lines hold help before and after other commands, after an unknown option, after a value
  // out of range and after an option given twice. None of those mistakes may be reported once help
  // is asked for.
  const std::vector<std::vector<std::string_view>> lines = {
      {"--ans", "--help"},
      {"--check", "-h"},
      {"--help", "--check"},
      {"--version", "/?"},
      {"--bogus", "--help"},
      {"AGES", "--hide-below=1", "-h"},
      {"--check", "--check", "--json=-", "--help"},
  };
  for (const auto& arguments : lines) {
    const CommandLine line = readCommandLine(arguments);
    // The label uses the first two arguments, so each line in the table needs at least two.
    EXPECT_EQ(line.command, Command::Help) << arguments[0] << " " << arguments[1];
    EXPECT_EQ(line.mistake, "");
  }
  // A value that only looks like it is no help.
  EXPECT_EQ(readCommandLine(std::vector<std::string_view>{"--html=--help"}).command, Command::Run);
}

TEST(CommandLine, FormsInTheirOrderWithOrWithoutPathsAndTheHidingThreshold) {
  struct Case {
    std::vector<std::string_view> arguments;
    Command command;
    // An option without a path gives an empty path here, as {FormKind::Ansi, ""} for --ans;
    // readCommandLine fills in no default name.
    std::vector<FormRequest> forms;
    // 0 stands for no threshold. The smallest that can be given is 2, so the two cannot be
    // confused.
    int hideBelow;
    std::string mistake;
  };
  const std::string help = " (try 'kestrl --help')\n";
  // The forms come out in the order given, with other options in between making no difference. For
  // the threshold, 2 and 100 are accepted and 1 and 101 refused, and 5x is refused as a whole
  // instead of being read as 5. A path that ends in a slash or backslash, or is just -, names no
  // file.
  const std::vector<Case> cases = {
      {{"--json=out/ages.json", "--ans", "--hide-below=5", "--html", "--asc=A.TXT"},
       Command::Run,
       {{FormKind::Json, "out/ages.json"},
        {FormKind::Ansi, ""},
        {FormKind::Html, ""},
        {FormKind::Ascii, "A.TXT"}},
       5,
       ""},
      {{"--ans", "--check", "--hide-below=100"}, Command::Check, {{FormKind::Ansi, ""}}, 100, ""},
      {{"--hide-below=2"}, Command::Run, {}, 2, ""},
      {{"--hide-below=1"},
       Command::Mistake,
       {},
       0,
       "kestrl: --hide-below needs a number from 2 to 100, as in --hide-below=5" + help},
      {{"--hide-below=101"},
       Command::Mistake,
       {},
       0,
       "kestrl: --hide-below needs a number from 2 to 100, as in --hide-below=5" + help},
      {{"--hide-below=5x"},
       Command::Mistake,
       {},
       0,
       "kestrl: --hide-below needs a number from 2 to 100, as in --hide-below=5" + help},
      {{"--hide-below"},
       Command::Mistake,
       {},
       0,
       "kestrl: --hide-below needs a number from 2 to 100, as in --hide-below=5" + help},
      {{"--hide-below=3", "--hide-below=4"},
       Command::Mistake,
       {},
       0,
       "kestrl: --hide-below given twice" + help},
      {{"--ans", "--ans=X"}, Command::Mistake, {}, 0, "kestrl: --ans given twice" + help},
      {{"--html="}, Command::Mistake, {}, 0, "kestrl: --html= needs a path after the =" + help},
      {{"--ans=sub/"},
       Command::Mistake,
       {},
       0,
       "kestrl: --ans=sub/ names no file: give the form's file name, as in --ans=AGES.ANS" + help},
      {{"--check", "--json=-"},
       Command::Mistake,
       {},
       0,
       "kestrl: --json=- names no file: give the form's file name, as in --json=AGES.JSON" + help},
      {{"--asc=C:\\OUT\\"},
       Command::Mistake,
       {},
       0,
       "kestrl: --asc=C:\\OUT\\ names no file: give the form's file name, as in --asc=AGES.ASC" +
           help},
      {{"--check", "--check"}, Command::Mistake, {}, 0, "kestrl: --check given twice" + help},
      {{"--answer"}, Command::Mistake, {}, 0, "kestrl: unknown option '--answer'" + help},
      {{"--version", "--ans"},
       Command::Mistake,
       {},
       0,
       "kestrl: unexpected argument '--ans' after --version" + help},
      {{"--check", "--version"},
       Command::Mistake,
       {},
       0,
       "kestrl: unexpected argument '--version' after --check" + help},
  };
  for (const Case& c : cases) {
    const CommandLine line = readCommandLine(c.arguments);
    EXPECT_EQ(line.command, c.command) << c.arguments[0];
    EXPECT_EQ(line.mistake, c.mistake);
    // After a mistake only the command and its text are checked; the other fields of such a line
    // are left open here.
    if (c.command == Command::Mistake) continue;
    EXPECT_EQ(line.hideBelow, c.hideBelow) << c.arguments[0];
    // The sizes must agree before the loop indexes both lists, so this stops the test instead of
    // going on.
    ASSERT_EQ(line.forms.size(), c.forms.size()) << c.arguments[0];
    for (std::size_t i = 0; i < c.forms.size(); ++i) {
      EXPECT_EQ(line.forms[i].kind, c.forms[i].kind) << c.arguments[0] << " " << i;
      EXPECT_EQ(line.forms[i].path, c.forms[i].path) << c.arguments[0] << " " << i;
    }
  }
}

TEST(CommandLine, EmulatorFilesInTheirOrder) {
  // --dosbox-conf may be given more than once, unlike --ans or --log. The order is kept and
  // --check between the two does not disturb it.
  const std::vector<std::string_view> arguments = {"--dosbox-conf=a.conf", "--check",
                                                   "--dosbox-conf=/etc/b.conf"};
  const CommandLine line = readCommandLine(arguments);
  EXPECT_EQ(line.command, Command::Check);
  EXPECT_EQ(line.dosboxConfs, (std::vector<std::string>{"a.conf", "/etc/b.conf"}));
}

TEST(CommandLine, TheRecordsLeftOutAsAListOfNumbersAndRanges) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<stats::RecordRange> leftOut;  // none for a mistake
    std::string mistake;
  };
  const std::string help = " (try 'kestrl --help')\n";
  const std::string needs =
      "kestrl: --leave-out needs record numbers from 1, as in --leave-out=1,4-6" + help;
  // A single number becomes a range with equal ends, and the ranges come out in rising order
  // however they were written: 4-6,1 gives 1-1 and then 4-6. Record numbers start at 1, a range
  // may not run backwards, and a comma must be followed by a number.
  const std::vector<Case> cases = {
      {{"--leave-out=1"}, {{1, 1}}, ""},
      {{"--check", "--leave-out=2999-3000,1", "--json"}, {{1, 1}, {2999, 3000}}, ""},
      {{"--leave-out=4-6,1"}, {{1, 1}, {4, 6}}, ""},
      {{"--leave-out"}, {}, needs},
      {{"--leave-out="}, {}, needs},
      {{"--leave-out=0"}, {}, needs},
      {{"--leave-out=6-4"}, {}, needs},
      {{"--leave-out=1,"}, {}, needs},
      {{"--leave-out=-1"}, {}, needs},
      {{"--leave-out=one"}, {}, needs},
      {{"--leave-out=1", "--leave-out=2"}, {}, "kestrl: --leave-out given twice" + help},
      {{"--leave-outs=1"}, {}, "kestrl: unknown option '--leave-outs=1'" + help},
  };
  for (const Case& c : cases) {
    const CommandLine line = readCommandLine(c.arguments);
    EXPECT_EQ(line.mistake, c.mistake) << c.arguments.back();
    if (!c.mistake.empty()) continue;
    // ranges() is compared instead of the text, so two spellings of the same records would count
    // as equal.
    EXPECT_EQ(line.leaveOut.ranges(), c.leftOut) << c.arguments.back();
  }
  // Without the option nothing is left out.
  EXPECT_TRUE(readCommandLine({}).leaveOut.empty());
}

TEST(CommandLine, TheLogIsOneFileGivenOnce) {
  const std::string help = " (try 'kestrl --help')\n";
  struct Case {
    std::vector<std::string_view> arguments;
    std::string log;
    std::string mistake;
  };
  // The path is kept just as written, a DOS path included; finding the host's file for it is not
  // done here. --logfile=A is unknown because the whole name before the = has to match, not just
  // its beginning.
  const std::vector<Case> cases = {
      {{"--log=KESTRL.LOG"}, "KESTRL.LOG", ""},
      {{"--check", "--log=C:\\BOARD\\K.LOG", "--json"}, "C:\\BOARD\\K.LOG", ""},
      {{"--log"}, "", "kestrl: --log needs a file, as in --log=KESTRL.LOG" + help},
      {{"--log="}, "", "kestrl: --log needs a file, as in --log=KESTRL.LOG" + help},
      {{"--log=A", "--log=B"}, "", "kestrl: --log given twice" + help},
      {{"--log=-"},
       "",
       "kestrl: --log=- names no file: give the log's file name, as in --log=KESTRL.LOG" + help},
      {{"--log=logs/"},
       "",
       "kestrl: --log=logs/ names no file: give the log's file name, as in --log=KESTRL.LOG" +
           help},
      {{"--logfile=A"}, "", "kestrl: unknown option '--logfile=A'" + help},
  };
  for (const Case& c : cases) {
    const CommandLine line = readCommandLine(c.arguments);
    EXPECT_EQ(line.mistake, c.mistake) << c.arguments.back();
    // The log is compared for mistakes as well and must then be empty, even for --log=A --log=B,
    // where the first one was good by itself.
    EXPECT_EQ(line.log, c.log) << c.arguments.back();
  }
}

TEST(CommandLine, TheUsageFitsAnEightyColumnTerminal) {
  // Both texts are checked in any build, so a line too long for one platform is noticed on the
  // other.
  for (std::string_view usage : {kUsage, kWindowsUsage}) {
    while (!usage.empty()) {
      const std::size_t end = usage.find('\n');
      // Every line, the last one included, has to end in a line feed. The test must stop here if
      // one does not: end would be npos, end + 1 would wrap to 0, and the loop would never get
      // shorter.
      ASSERT_NE(end, std::string_view::npos);
      // end is the line's length without its line feed. 79 leaves the last of the 80 columns free.
      EXPECT_LE(end, 79u) << usage.substr(0, end);
      usage.remove_prefix(end + 1);
    }
  }
}

TEST(CommandLine, EachUsageSpeaksOfItsOwnPlatform) {
  const std::string_view windows = kWindowsUsage;
  const std::string_view posix = kUsage;
  // The same options, then the platform's drive letters, nightly run and manual.
  const std::size_t drives = posix.find("KESTRL_DRIVE_C");
  // The texts must agree up to the first mention of KESTRL_DRIVE_C, so an option added to one
  // usage has to be added to the other too.
  EXPECT_EQ(windows.substr(0, drives), posix.substr(0, drives));
  // Each phrase is looked for in both texts: it has to be in the POSIX one and may not be left in
  // the Windows one.
  for (std::string_view posixOnly : {"crontab", "/srv", "kestrl(1)", "C: is /"}) {
    EXPECT_NE(posix.find(posixOnly), std::string_view::npos) << posixOnly;
    EXPECT_EQ(windows.find(posixOnly), std::string_view::npos) << posixOnly;
  }
  // What each build reads: every kind, or all but the SQLite one.
  EXPECT_NE(posix.find("every kind is read here.\n"), std::string_view::npos);
  EXPECT_NE(windows.find("every kind is read here\nbut enigma (SQLite)"), std::string_view::npos);
  // These are compared word for word, so rewording the Windows usage or its example of a nightly
  // run means changing them here as well.
  for (std::string_view own :
       {"a letter is this computer's own drive", "schtasks /create",
        "cd /d C:\\BOARD && C:\\kestrl\\kestrl.exe --log=KESTRL.LOG", "See kestrl.txt."}) {
    EXPECT_NE(windows.find(own), std::string_view::npos) << own;
  }
}

}  // namespace
}  // namespace kestrl::settings
