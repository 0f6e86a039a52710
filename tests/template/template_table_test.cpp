// A table of templates through the whole run on the in-memory host: each
// template's display file (and from an ANSI template its ANSI form) as
// bytes, and what --check says of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/sauce_record.h"
#include "run/program_run.h"
#include "support/fake_host.h"

namespace kestrl::templates {
namespace {

using namespace std::string_literals;
using testing::FakeClock;
using testing::FakeEnvironment;
using testing::FakeFileSystem;
using testing::FakeTerminal;

// A user record of 256 bytes with the birth date at offset 91. replace() takes out as many bytes
// as it puts in, so the length stays 256 and records can be laid end to end.
std::string record(const std::string& birthDate) {
  std::string bytes(256, 'r');
  bytes.replace(91, birthDate.size(), birthDate);
  return bytes;
}

// A board of `users` users, in one group of every age (--groups=0).
struct Board {
  explicit Board(int users) {
    // The fourth line, AGES, names the screen files that the runs write, and the seventh, Ages, is
    // what {title} shows.
    fs.addFile("/BOARD/KESTRL.CFG", "1\r\n2\r\n\r\nAGES\r\nHeading\r\nFooter\r\nAges\r\n");
    std::string file;
    for (int i = 0; i < users; ++i) file += record("03-15-61 ");
    fs.addFile("/BOARD/USERS.DAT", file);
  }
  // The fakes last as long as the board, so a second run finds the files of the first. The fixed
  // clock, 4 January 2027, gives the date 20270104 in the expected SAUCE record.
  FakeFileSystem fs{"/BOARD"};
  FakeClock clock{{2027, 1, 4}};
  FakeTerminal terminal;
  FakeEnvironment environment;

  // The arguments are views, so the caller must keep their strings alive for the call. out is
  // cleared first so that warnings() sees the last run alone; error is not cleared here.
  int run(std::vector<std::string_view> arguments) {
    steps::Host host{fs, clock, terminal, environment};
    terminal.out.clear();
    return run::runProgram(host, arguments);
  }
  // The check's warnings, one a line.
  std::vector<std::string> warnings() const {
    std::vector<std::string> found;
    const std::string& out = terminal.out;
    // The newline that ends one warning can also begin the next one's marker, so the search goes
    // on from at + 1, not from past the line's end.
    for (std::size_t at = out.find("\n  * "); at != std::string::npos;
         at = out.find("\n  * ", at + 1)) {
      const std::size_t end = out.find('\n', at + 1);
      found.push_back(out.substr(at + 5, end - at - 5));
    }
    return found;
  }
};

// size counts the bytes ahead of the 0x1A, line ends and escape sequences included. The SGR case
// below has 3 + 4 + 7 + 2 + 4 + 2 = 22.
std::string sauceRecordFor(std::uint32_t size, std::uint16_t rows) {
  return "\x1a"s + ansi::sauceRecord({"Ages", "20270104", size, rows, false});
}

std::string templateSauce() {
  std::string record = "SAUCE00{title}";
  record.resize(128, ' ');
  // The padding would leave a blank here, byte 32, which reads as 32 comment lines.
  record[104] = 0;  // no comments
  return "\x1a"s + record;
}

TEST(TemplateTable, EachTemplatesBytesAndWarnings) {
  const std::string tooLong =
      " characters in a field of 4: it is written whole, and the rest of the line moves right.";
  // With --groups=0 there is one group, "0 and over", whose 10 characters overflow the 8 columns
  // of {label1}. Counts include their leading blank, so " 10000" is 6 characters in a field of 4.
  // warnings is the full list in the order printed, and an empty ansi means that AGES.ANS is not
  // compared with this table.
  const struct {
    std::string name;
    std::string file;  // T.BBS or T.ANS
    std::string art;
    int users;
    std::vector<std::string_view> options;
    std::string display;  // AGES.BBS
    std::string ansi;     // AGES.ANS, when the template is ANSI
    std::vector<std::string> warnings;
  } cases[] = {
      {"fields that fit",
       "T.BBS",
       "[{#1:R}][{label1     }][{bar1  }]\r\n",
       3,
       {},
       "[     3][0 and over   ][" + std::string(8, '\xDB') + "]\r\n",
       "",
       {}},
      {"a field too short",
       "T.BBS",
       "{label1}|\r\n",
       3,
       {},
       "0 and over|\r\n",
       "",
       {"The template never shows group 1 (0 and over): it holds neither {#1} nor {bar1}.",
        "\"{label1}\" on the template's line 1 holds \"0 and over\", 10 characters in a field of "
        "8: it is written whole, and the rest of the line moves right."}},
      {"a count of 10 000",
       "T.BBS",
       "\xB3@X05{#1} @X09\xB3\r\n",
       10000,
       {},
       "\xB3@X05 10000 @X09\xB3\r\n",
       "",
       {"\"{#1}\" on the template's line 1 holds \" 10000\", 6" + tooLong}},
      {"a hidden group",
       "T.BBS",
       "{#1} [{bar1  }] {total}\r\n",
       3,
       {"--hide-below=5"},
       "  <5 [        ]       3\r\n",
       "",
       {"Only group 1 (0 and over) is hidden by --hide-below, and the template shows {total}: its "
        "count is the total less the counts shown. Hide more (a higher --hide-below, fewer "
        "groups), or show no total."}},
      {"a code next to an SGR sequence",
       "T.ANS",
       "\x1b[0m\x1b[1;33m{#1 }\x1b[0m\r\n",
       3,
       {},
       "   @X0E 3\r\n",
       "   \x1b[0m\x1b[1;33m 3\x1b[0m\r\n" + sauceRecordFor(22, 1),
       {}},
      {"a code inside SAUCE",
       "T.ANS",
       "{title}\r\n{#1}" + templateSauce(),
       3,
       {},
       "Ages\r\n   3\r\n",
       "",
       {}},
      {"bytes of 128 and more beside a code",
       "T.BBS",
       "\xDB{#1}\xB0{label1:C    }\xDB\r\n",
       3,
       {},
       "\xDB   3\xB0  0 and over  \xDB\r\n",
       "",
       {}},
      {"no final CR LF",
       "T.BBS",
       "{label1} {#1}",
       3,
       {},
       "0 and over    3",
       "",
       {"\"{label1}\" on the template's line 1 holds \"0 and over\", 10 characters in a field of "
        "8: it is written whole, and the rest of the line moves right."}},
      {"board codes in the art",
       "T.BBS",
       "@USER@ |07 {#1}\x01\r\n",
       3,
       {},
       "@USER@ |07    3\x01\r\n",
       "",
       {"The template's line 1 holds \"@USER@\", which the board may take for one of its macros "
        "(one of them hangs up on the caller).",
        "The template's line 1 holds \"|07\", a colour code of other boards.",
        "The template's line 1 holds byte 1 (Ctrl-A), which begins a colour code on other "
        "boards."}},
      {"an unknown code",
       "T.BBS",
       "{count1} {#1}\r\n",
       3,
       {},
       "{count1}    3\r\n",
       "",
       {"The template's line 1 holds \"{count1}\", which is no code of kestrl's: the screen "
        "shows it as it stands."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board(c.users);
    board.fs.addFile("/BOARD/" + c.file, c.art);
    const std::string templateOption = "--template=" + c.file;
    std::vector<std::string_view> arguments = {templateOption, "--groups=0", "--ans"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(board.run(arguments), 0) << board.terminal.error;
    EXPECT_EQ(board.fs.contents("/BOARD/AGES.BBS"), c.display);
    if (!c.ansi.empty()) {
      EXPECT_EQ(board.fs.contents("/BOARD/AGES.ANS"), c.ansi);
    }
    if (c.name == "a code inside SAUCE") {
      std::string sauce = templateSauce();
      // Offset 1 steps over the 0x1A, and the SAUCE file size lies at byte 90 of the record,
      // lowest byte first. "Ages", CR LF and the 4 columns of {#1} make 10. Without the s suffix
      // the literal would end at its first zero byte.
      sauce.replace(1 + 90, 4, "\x0A\x00\x00\x00"s);  // the file's 10 bytes before it
      EXPECT_EQ(board.fs.contents("/BOARD/AGES.ANS"), "Ages\r\n   3" + sauce);
    }
    arguments.insert(arguments.begin(), "--check");
    // The same options on the same board, now with --check. The status is not tested here; the
    // next test expects 1 from a check with warnings.
    board.run(arguments);
    EXPECT_EQ(board.warnings(), c.warnings) << board.terminal.out;
  }
}

TEST(TemplateTable, TheCheckOnLabelsCodePagesGroupsAndWideLines) {
  // Born on 15 March 1961, the five are still 65 on 4 January 2027, just inside the upper of the
  // two groups that --groups=65 makes.
  Board board(5);  // five of 65, and one of 30
  board.fs.addFile("/BOARD/USERS.DAT", board.fs.contents("/BOARD/USERS.DAT") + record("03-15-96 "));
  board.fs.addFile("/BOARD/PT.TXT",
                   "under=at\xC3\xA9 {high}\nover={low} anos (anci\xC3\xA3os)\ngroup9=nove\n");
  board.fs.addFile("/BOARD/T.ANS", std::string(70, 'x') + "{label1}{#1}\r\n{label2}{#2}\r\n");
  const std::vector<std::string_view> arguments = {
      "--check",     "--template=T.ANS", "--labels=PT.TXT", "--codepage=850",
      "--groups=65", "--hide-below=5",   "--json"};
  EXPECT_EQ(board.run(arguments), 1);
  // The lower group holds one user, under the threshold of 5, and the upper holds five, so 6
  // records less 5 shown gives the hidden count away. ã is byte 0xC6 in code page 850, which 437
  // shows as U+255E; é is 0x82 in both.
  EXPECT_EQ(board.warnings(),
            (std::vector<std::string>{
                "\"{label2}\" on the template's line 2 holds \"65 anos (anci\xC3\xA3os)\", 17 "
                "characters in a field of 8: it is written whole, and the rest of the line moves "
                "right.",
                "The template's line 1 reaches column 82 once filled: the board's 80-column "
                "screen goes on with it in the next row.",
                "The labels file's line 3 gives group9, but there are 2 groups: no screen shows "
                "it.",
                "Boards that take their screens for code page 437 and convert them for their "
                "callers (to UTF-8, say) show the labels' \xC3\xA3 as \xE2\x95\x9E; of their "
                "letters beyond ASCII only \xC3\xA9 show as written there.",
                "Only group 1 (at\xC3\xA9 64) is hidden by --hide-below, and the JSON summary "
                "gives the records: its count is the total less the counts shown. Hide more (a "
                "higher --hide-below, fewer groups), or show no total.",
            }))
      << board.terminal.out;
  // In code page 437 the same labels are refused, with the character and its line.
  const std::vector<std::string_view> in437 = {"--template=T.ANS", "--labels=PT.TXT",
                                               "--groups=65"};
  EXPECT_EQ(board.run(in437), 2);
  EXPECT_EQ(board.terminal.error,
            "kestrl: PT.TXT line 2: '\xC3\xA3' is not in code page 437 (code pages 850, 857, "
            "860 hold it; --transliterate writes 'a') (error 2)\n");
  // Neither run may have written the screen: the first was a check, and the second stopped at the
  // labels.
  EXPECT_FALSE(board.fs.exists("/BOARD/AGES.BBS"));
}

}  // namespace
}  // namespace kestrl::templates
