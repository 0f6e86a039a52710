// Every text from outside that a run or --check shows (paths, directories
// of mount lines, names found on disk, configuration and DOSBox lines, the
// host's words, arguments) is shown as visible() shows it: a name made of
// the controls a terminal acts on reaches none of the output raw.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run/program_run.h"
#include "support/fake_host.h"
#include "text/shown_text.h"

namespace kestrl::run {
namespace {

using testing::FakeFileSystem;
using testing::FakeTerminal;

// ESC and a colour, an OSC that retitles a terminal (ended by BEL), CR,
// LF, DEL, an 8-bit CSI, and the UTF-8 form of that CSI.
const std::string kHostile = "n\x1b[31m\x1b]0;pwned\x07\r\n\x7f\x9b\xc2\x9bz";
// The same within one line of KESTRL.CFG, which CR and LF would end.
const std::string kHostileLine = "n\x1b[31m\x1b]0;pwned\x07\x7f\x9b\xc2\x9bz";

std::string config(const std::string& userDir, const std::string& screenBase) {
  return "one\r\ntwo\r\n" + userDir + "\r\n" + screenBase + "\r\nHeading\r\nFooter\r\nTitle\r\n";
}

// The output without its own line ends: what is left must need no escape.
std::string withoutLineEnds(std::string text) {
  // CR LF has to go first. Taking out the bare LF first would leave each CR behind, and visible()
  // would then escape it and fail the test. A CR without its LF does stay and is caught.
  for (const std::string_view end : {"\r\n", "\n"}) {
    // The search goes on from the same place after an erase, since the text has closed up and the
    // next line end may start right there.
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, at)) {
      text.erase(at, end.size());
    }
  }
  return text;
}

// One place where a run or a check shows a text from outside: how to get the hostile name there,
// the arguments that lead to it, and the form in which it must appear.
struct Site {
  std::string what;
  // Called with new fakes just before the run. The lambdas in the table take the fakes they do not
  // need as auto&.
  std::function<void(FakeFileSystem&, testing::FakeEnvironment&, testing::FakeIdentity&,
                     FakeTerminal&)>
      setUp;
  // These are views, so the strings behind them must live as long as the table. They are literals
  // or the constants below, never strings put together inside an entry.
  std::vector<std::string_view> arguments;
  std::string workingDirectory = "/BOARD";
  // What the name shows as: visible(kHostile) within this.
  std::string shown = text::visible(kHostile);
};

// The name holds no slash, so it stays within one directory or file name in each of these paths.
// The constants have to stand before kSites, which uses them as it is initialised.
const std::string kBoard = "/BOARD" + kHostile;
const std::string kConf = "/BOARD/dosbox" + kHostile + ".conf";
const std::string kForm = "--ans=/BOARD/forms" + kHostile + "/AGES.ANS";
// This names the run's own configuration only when the working directory is kBoard, so the sites
// that use it set that directory too. The same goes for kLogOverConfiguration.
const std::string kFormOverConfiguration = "--ans=" + kBoard + "/KESTRL.CFG";
const std::string kDosboxConf = "--dosbox-conf=" + kConf;
const std::string kUnknownOption = "--" + kHostile;
const std::string kLogNowhere = "--log=/BOARD/logs" + kHostile + "/K.LOG";
const std::string kLogOverConfiguration = "--log=" + kBoard + "/KESTRL.CFG";

// Sites with --check come first, then those of a real run. A new place that shows outside text
// needs an entry here, since the test knows only what the table lists.
const std::vector<Site> kSites = {
    {"--check: the working directory and each file in it",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       fs.addFile(kBoard + "/KESTRL.CFG", config("", "AGES"));
       fs.addFile(kBoard + "/USERS.DAT", "");
     },
     {"--check"},
     kBoard},
    {"--check: the user the run goes as, and what that user owns",
     [](FakeFileSystem& fs, auto&, testing::FakeIdentity& identity, auto&) {
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
       // Both the user's name and the path given with it carry the controls, so neither may be
       // shown raw.
       identity.runsAs = {kHostile, "/BOARD/" + kHostile, ""};
     },
     {"--check"}},
    {"--check: the configuration's line 3, as it stands",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       // The value sits inside one configuration line, so the variant without CR and LF is used
       // and is also what the output is searched for.
       fs.addFile("/BOARD/KESTRL.CFG", config(kHostileLine, "AGES"));
     },
     {"--check"},
     "/BOARD",
     text::visible(kHostileLine)},
    {"--check: a host name found by its short name",
     [](FakeFileSystem& fs, testing::FakeEnvironment& environment, auto&, auto&) {
       environment.variables["KESTRL_DRIVE_C"] = "/DOS";
       for (const std::string& directory :
            std::vector<std::string>{"/DOS", "/DOS/BOARD", "/DOS/LongBoard" + kHostile}) {
         fs.addDirectory(directory);
       }
       fs.addFile("/DOS/BOARD/KESTRL.CFG", config("C:\\LONGBO~1\\", "AGES"));
       fs.addFile("/DOS/LongBoard" + kHostile + "/USERS.DAT", "");
     },
     {"--check"},
     "/DOS/BOARD",
     text::visible("LongBoard" + kHostile)},
    {"--check: a drive's directory",
     [](FakeFileSystem& fs, testing::FakeEnvironment& environment, auto&, auto&) {
       // The configuration does not use drive D; the directory is shown because the variable sets
       // the drive.
       environment.variables["KESTRL_DRIVE_D"] = "/D" + kHostile;
       fs.addDirectory("/D" + kHostile);
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
     },
     {"--check"}},
    {"--check: a DOSBox file, its lines, their directories, options and home",
     [](FakeFileSystem& fs, testing::FakeEnvironment& environment, auto&, auto&) {
       // HOME matters through the line "mount g ~/b", where ~ stands for it.
       environment.variables["HOME"] = "/home/" + kHostile;
       fs.addDirectory("/dos");
       // The name is tried as a directory, after -o and after -t, and c is mounted a second time,
       // so that different remarks on the lines are produced. The CR LF within the name ends each
       // of those lines early in the file.
       fs.addFile(kConf, "[autoexec]\nmount c /dos\nmount e /x" + kHostile + "\nmount f /dos -o" +
                             kHostile + "\nmount g ~/b\nmount h /dos -t " + kHostile +
                             "\nmount c /dos\n");
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
     },
     {kDosboxConf, "--check"}},
    {"--check: a form's path and its directory",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       // The directory of the form is never made, so the check has to name it as well as the
       // form's path.
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
     },
     {"--check", kForm}},
    {"--check: a form refused, and the host's words for a failure",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       fs.addFile(kBoard + "/KESTRL.CFG", config("", "AGES"));
     },
     {"--check", kFormOverConfiguration},
     kBoard},
    {"--check: the host's own words",
     [](FakeFileSystem& fs, auto&, testing::FakeIdentity& identity, auto&) {
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
       // The words of the failure come from the host, not from a path, and need the same
       // treatment.
       identity.failure = {host::HostFailure::AccessRefused, kHostile};
     },
     {"--check"}},
    {"the run's line on the standard error: the file and the host's words",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       fs.addFile(kBoard + "/KESTRL.CFG", config("", "AGES"));
       // Refusing the read makes the run fail on a file whose path is hostile, so the path ends up
       // in its error line.
       fs.refuseOpening(kBoard + "/USERS.DAT", testing::Opening::Read,
                        host::HostFailure::AccessRefused);
     },
     {},
     kBoard},
    {"the run's line on the standard error: the host's words alone",
     [](FakeFileSystem& fs, auto&, testing::FakeIdentity& identity, auto&) {
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
       identity.failure = {host::HostFailure::AccessRefused, kHostile};
     },
     {}},
    {"the run's line of a form refused",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       fs.addFile(kBoard + "/KESTRL.CFG", config("", "AGES"));
     },
     {kFormOverConfiguration},
     kBoard},
    {"the run's console of its own, where no KESTRL.CFG is",
     [](auto&, auto&, auto&, FakeTerminal& terminal) { terminal.ownConsole = true; },
     {},
     kBoard},
    {"the run on a terminal without escapes: the display file's name",
     [](FakeFileSystem& fs, testing::FakeEnvironment& environment, auto&, FakeTerminal& terminal) {
       // Both settings are needed: standard output is a terminal, and TERM=dumb says that it takes
       // no escapes.
       environment.variables["TERM"] = "dumb";
       terminal.stdoutTerminal = true;
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES" + kHostileLine));
     },
     {},
     "/BOARD",
     text::visible(kHostileLine)},
    {"the run's log that could not be written",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       // The log's directory does not exist, so the run itself succeeds or fails apart from it and
       // the log's path shows in the complaint.
       fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES"));
     },
     {kLogNowhere}},
    {"the run's log refused",
     [](FakeFileSystem& fs, auto&, auto&, auto&) {
       fs.addFile(kBoard + "/KESTRL.CFG", config("", "AGES"));
     },
     {kLogOverConfiguration},
     kBoard},
    {"a mistake on the command line", [](auto&, auto&, auto&, auto&) {}, {kUnknownOption}},
};

TEST(ShownNames, EveryOutputSiteShowsANameFromOutsideAsVisibleShowsIt) {
  for (const Site& site : kSites) {
    FakeFileSystem fs(site.workingDirectory);
    // Some sites put no file in the working directory, so it is made here for all of them.
    fs.addDirectory(site.workingDirectory);
    testing::FakeEnvironment environment;
    testing::FakeIdentity identity(fs);
    FakeTerminal terminal;
    testing::FakeClock clock;
    site.setUp(fs, environment, identity, terminal);
    steps::Host host{fs, clock, terminal, environment, &identity};
    // The status is not looked at: the sites end in success, failure or a mistake, and only what
    // they show counts.
    runProgram(host, site.arguments);
    // The sites differ in the stream they write to, so both are searched as one text.
    const std::string shown = terminal.out + terminal.error;
    // Without this a site that showed nothing at all would pass the two checks below.
    EXPECT_NE(shown.find(site.shown), std::string::npos) << site.what << ":\n" << shown;
    const std::string rest = withoutLineEnds(shown);
    // Text that visible() leaves unchanged holds nothing it would escape. This catches a single
    // raw control as well, even where the rest of the name was shown properly.
    EXPECT_EQ(text::visible(rest), rest) << site.what << ":\n" << shown;
    EXPECT_EQ(shown.find(kHostile), std::string::npos) << site.what;
  }
}

// The one place where a name's bytes go out as they are: the progress line
// of a run whose output is redirected, which is the DOS program's byte
// stream (and which no terminal reads).
TEST(ShownNames, TheRedirectedProgressLineKeepsTheDisplayFilesName) {
  FakeFileSystem fs("/BOARD");
  // The name carries ESC and BEL but no CR or LF, so it fits on its configuration line.
  fs.addFile("/BOARD/KESTRL.CFG", config("", "AGES\x1b]0;t\x07"));
  testing::FakeEnvironment environment;
  // stdoutTerminal is not set here, unlike at the site with TERM=dumb, so the output counts as
  // redirected.
  FakeTerminal terminal;
  testing::FakeClock clock;
  steps::Host host{fs, clock, terminal, environment};
  runProgram(host);
  EXPECT_NE(terminal.out.find("Creating Display Screen: AGES\x1b]0;t\x07.BBS\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kestrl::run
