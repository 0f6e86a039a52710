/*
 * Runs one table of cases through checkWarnings. A case starts from the facts of a board that
 * draws no warning, changes what its name tells, and lists the warnings that must come back, in
 * their order. The whole list is compared, so a case also shows that its change brings no other
 * warning. Nothing here reads a clock, a file or an environment: the facts are filled in by hand.
 */
#include "check/check_warnings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dry_run/check_facts.h"

namespace kestrl::check {
namespace {

// The facts of a good board: a set clock, seven CR LF lines, one record,
// a screen of short lines.
dry_run::CheckFacts goodBoard() {
  dry_run::CheckFacts facts;
  facts.today = {2027, 1, 4};
  // A name is given as the board writes it, then as the host's path. The false and the empty list
  // say that no part of it had to be found regardless of case; the cases on letter case set both.
  facts.names[dry_run::kConfiguration] = {"C:\\BOARD\\KESTRL.CFG", "/BOARD/KESTRL.CFG", false, {}};
  facts.names[dry_run::kUserFile] = {"C:\\BOARD\\USERS.DAT", "/BOARD/USERS.DAT", false, {}};
  facts.names[dry_run::kDisplayFile] = {"C:\\BOARD\\AGES.BBS", "/BOARD/AGES.BBS", false, {}};
  facts.reached = dry_run::kDisplayFile;
  facts.configurationLines = 7;
  facts.config = dry_run::CheckFacts::Texts{"", "AGES", "Heading", "Footer", "Title"};
  // A length of 256 bytes and one record: exactly one 256-byte record, with no bytes left over.
  // Record 1 is thus the last, which the two leave-out cases count on.
  facts.scan = stats::UserFileScan{256, 1};
  // The colour codes take no room in a line's width: in the case of 81 characters below, the four
  // bytes of "@X07" are not counted.
  facts.screen = "@X0FHeading\r\n@X07Title\r\n";
  return facts;
}

TEST(CheckWarnings, EachFactHasItsWarning) {
  struct Case {
    std::string name;
    // Applied to a fresh copy of the good board, so it needs to name only what differs.
    std::function<void(dry_run::CheckFacts&)> change;
    // The complete list, in the order checkWarnings gives it; empty means that the change must
    // stay without a warning.
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a good board", [](dry_run::CheckFacts&) {}, {}},
      {"a clock of 1970",
       [](dry_run::CheckFacts& f) {
         // The expected text stops at a space, so only the warning's beginning is compared.
         f.today = {1970, 1, 1};
       },
       {"The clock reads 1970-01-01, earlier than the day this kestrl was built, "}},
      {"a clock past 2099",
       [](dry_run::CheckFacts& f) {
         // 2100 is the first year past the limit of 2099. This warning names no build day and is
         // compared to its end.
         f.today = {2100, 3, 4};
       },
       {"The clock reads 2100-03-04, later than 2099: it is surely wrong, and so would every age "
        "be. Set the clock before the run."}},
      {"LF line ends",
       [](dry_run::CheckFacts& f) { f.lineFeedsAlone = true; },
       {"KESTRL.CFG's lines end in LF alone, so kestrl reads the file as one line. Give it CR LF "
        "line ends: sed -i 's/$/\\r/' KESTRL.CFG (or unix2dos KESTRL.CFG)."}},
      {"one line short",
       [](dry_run::CheckFacts& f) {
         // With too few lines there are no texts to judge, so the configuration is taken away and
         // the failed step is set with it. The one warning then comes from the line count, and it
         // says "1 line", not "1 lines".
         f.config.reset();
         f.configurationLines = 1;
         f.failure = steps::StepFailure{steps::Step::ReadConfiguration,
                                        ErrorNumber::InputPastEndOfFile, ""};
       },
       {"KESTRL.CFG has 1 line; it needs seven."}},
      {"a user directory without a separator",
       [](dry_run::CheckFacts& f) { f.config->userDir = "D\x1B"; },
       {"Line 3, the user file's directory \"D\\x1B\", does not end in a separator: with "
        "USERS.DAT it names \"D\\x1BUSERS.DAT\". End it with \\, as in \"D\\x1B\\\"."}},
      {"a drive that stands for nothing",
       [](dry_run::CheckFacts& f) { f.config->screenBase = "e:AGES"; },
       {"Line 4, the display screen's name, begins with the drive E:, which stands for nothing "
        "here. For a board run in a DOS emulator, set KESTRL_DRIVE_E to the directory that stands "
        "for its E: drive, or, in DOSBox, name DOSBox's configuration, whose mount lines set it, "
        "with --dosbox-conf=FILE or KESTRL_DOSBOX_CONF."}},
      {"a drive that is set",
       [](dry_run::CheckFacts& f) {
         // The same kind of name as in the case before, where a small "e:" is reported as E:. With
         // a root set for the letter the warning goes away.
         f.config->screenBase = "E:AGES";
         // The roots are indexed from A: at 0, so E: is index 4.
         f.drives.roots['E' - 'A'] = "/srv/e";
       },
       {}},
      {"UTF-8 in the footer",
       [](dry_run::CheckFacts& f) { f.config->footer = "\xC3\xA9"; },
       {"Line 6, the footer, holds UTF-8 text: callers see each of its bytes as a code-page-437 "
        "character, \"\xC3\xA9\" as \"\u251C\u2310\". Write the line in code page 437."}},
      {"a user file a run creates",
       [](dry_run::CheckFacts& f) { f.userFileCreated = true; },
       {"C:\\BOARD\\USERS.DAT is not there: a run creates it empty and counts no one."}},
      {"no records and a part one",
       [](dry_run::CheckFacts& f) {
         // Two warnings from one scan: no records at all, and 10 bytes that do not fill a record
         // of 256.
         f.scan = stats::UserFileScan{10, 0};
       },
       {"The user file holds no records.",
        "The user file's length, 10 bytes, is not a whole number of 256-byte records: its last 10 "
        "bytes are no record and are not counted."}},
      {"a record left out that is there",
       [](dry_run::CheckFacts& f) { f.leaveOutHighest = 1; },
       {}},
      {"a record left out past the last",
       [](dry_run::CheckFacts& f) { f.leaveOutHighest = 3000; },
       {"--leave-out names record 3000, past the user file's last record (1): it leaves out no "
        "one there."}},
      {"a name found regardless of case",
       [](dry_run::CheckFacts& f) {
         // The pair in the list is the whole file name, so the warning names the file itself and
         // not a directory on its way.
         f.names[dry_run::kUserFile] = {"C:\\BOARD\\USERS.DAT",
                                        "/BOARD/users.dat",
                                        true,
                                        {{"C:\\BOARD\\USERS.DAT", "/BOARD/users.dat"}}};
       },
       {"/BOARD/users.dat was found for C:\\BOARD\\USERS.DAT only regardless of the case of its "
        "letters."}},
      {"directories found regardless of case, once, and a file not there yet",
       [](dry_run::CheckFacts& f) {
         // Two directories differ in case and the files in them do not exist yet, so the list ends
         // at the directory.
         const std::vector<files::CaseFound> found = {{"C:\\SRV", "/srv"},
                                                      {"C:\\SRV\\BOARD", "/srv/board"}};
         // The user file and the display file share the same list. Of the four pairs in all, only
         // two warnings are expected: a directory met under a second name is not told again.
         f.names[dry_run::kUserFile] = {"C:\\SRV\\BOARD\\USERS.DAT", "/srv/board/USERS.DAT", true,
                                        found};
         f.names[dry_run::kDisplayFile] = {"C:\\SRV\\BOARD\\AGES.BBS", "/srv/board/AGES.BBS", true,
                                           found};
       },
       {"/srv was found for C:\\SRV only regardless of the case of its letters.",
        "/srv/board was found for C:\\SRV\\BOARD only regardless of the case of its letters."}},
      {"a screen line of 81",
       [](dry_run::CheckFacts& f) { f.screen = "@X07" + std::string(81, 'x') + "\r\n"; },
       {"Line 1 of the display screen shows 81 characters: the board's 80-column screen goes on "
        "with it in the next row."}},
      {"board codes in the title",
       [](dry_run::CheckFacts& f) { f.config->title = "@X1F@USER@|07\x01"; },
       {"Line 7, the title, holds the colour code \"@X1F\": the board changes its colours there, "
        "and so do the other forms.",
        "Line 7, the title, holds \"@USER@\", which the board may take for one of its macros (one "
        "of them hangs up on the caller); the other forms show it as it stands.",
        "Line 7, the title, holds \"|07\", a colour code of other boards; the other forms show it "
        "as it stands.",
        "Line 7, the title, holds byte 1 (Ctrl-A), which begins a colour code on other boards; the "
        "other forms show it as the character it is."}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that no change reaches the next one.
    dry_run::CheckFacts facts = goodBoard();
    c.change(facts);
    const std::vector<std::string> warnings = checkWarnings(facts);
    // An assertion and not an expectation: the loop below indexes both lists with the same i, and
    // a difference in length must end the test before that.
    ASSERT_EQ(warnings.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      // A text that ends in a space is the warning's beginning (its rest
      // names the build's day).
      if (c.expected[i].ends_with(' ')) {
        // Only the beginning can be fixed here, as the rest changes with the day of the build.
        EXPECT_TRUE(warnings[i].starts_with(c.expected[i])) << c.name << ": " << warnings[i];
      } else {
        EXPECT_EQ(warnings[i], c.expected[i]) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace kestrl::check
