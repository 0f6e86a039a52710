/*
 * Looks through the facts of a dry run for traps and puts each into words for the report.
 * checkWarnings makes a Warnings object for a single use: all() calls the about methods in the
 * order the warnings are to appear, each adding its own through warn, then adds those of
 * designWarnings and hands the list over. A run that fails early leaves facts out, so the methods
 * test the configuration, the scan and the screen before they read them.
 */
#include "check/check_warnings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "check/design_warnings.h"
#include "codepages/code_pages.h"
#include "dry_run/check_facts.h"
#include "names/path_rules.h"
#include "screen/board_codes.h"
#include "screen/code_page_437.h"
#include "screen/screen_reader.h"
#include "screen/text_screen.h"
#include "stats/user_file_scan.h"
#include "text/ascii.h"
#include "text/shown_text.h"

namespace kestrl::check {

namespace {

constexpr std::array<std::string_view, 7> kLineNames = {"",
                                                        "",
                                                        "the user file's directory",
                                                        "the display screen's name",
                                                        "the heading",
                                                        "the footer",
                                                        "the title"};

// The day this kestrl was built, yyyymmdd: that of its latest changelog
// entry, which the build takes as its date. A clock that reads earlier has
// not been set (a board without a clock of its own can boot in 1970).
constexpr int kBuildDate = KESTRL_BUILD_DATE;
// Stops the build when the date is not a number of the form yyyymmdd, on which the comparison in
// aboutClock rests.
static_assert(kBuildDate > 20260000 && kBuildDate < 21000000);
constexpr int kLastYear = 2099;

std::string isoDate(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// The first UTF-8 sequence of two bytes or more in `line`, if any.
std::string_view firstUtf8Letter(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto lead = static_cast<unsigned char>(line[i]);
    // The lead byte alone tells the length. C0, C1 and F5 upwards begin no valid sequence and give
    // 0, as do ASCII and continuing bytes. The bytes C3 A9 are found as one letter, while a lone
    // 82, which is an e with acute in code page 437, is passed over.
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 0;
    // A sequence that the line's end cuts off does not count, which also keeps line[i + k] below
    // within the line.
    if (length == 0 || i + length > line.size()) continue;
    bool continued = true;
    for (std::size_t k = 1; k < length; ++k) {
      continued = continued && (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80;
    }
    if (continued) return line.substr(i, length);
  }
  return {};
}

bool hasDriveLetter(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && text::isAsciiLetter(name[0]);
}

class Warnings {
 public:
  explicit Warnings(const dry_run::CheckFacts& facts) : facts_(facts) {}

  std::vector<std::string> all() {
    aboutClock();
    aboutDrives();
    aboutConfiguration();
    aboutUserFile();
    aboutScreen();
    aboutBoardCodes();
    for (std::string& warning : designWarnings(facts_)) warn(std::move(warning));
    // Leaves the object's list moved from, so all() serves once for each object.
    return std::move(warnings_);
  }

 private:
  void aboutClock();
  void aboutDrives();
  void aboutConfiguration();
  void aboutUserFile();
  void aboutScreen();
  void aboutBoardCodes();
  void warn(std::string text) { warnings_.push_back(std::move(text)); }

  // Only a reference: the facts must outlive the object, which checkWarnings makes and drops in
  // one statement.
  const dry_run::CheckFacts& facts_;
  std::vector<std::string> warnings_;
};

void Warnings::aboutClock() {
  const host::CivilDate& today = facts_.today;
  const std::string reads = "The clock reads " + isoDate(today.year, today.month, today.day);
  // Makes one number of the date, so that one comparison orders year, month and day: 5 March 2024
  // is 20240305. A clock that reads the build day itself passes.
  if (today.year * 10000 + today.month * 100 + today.day < kBuildDate) {
    // Takes the number apart again: of 20260314, / 10000 gives 2026, / 100 % 100 gives 3 and % 100
    // gives 14.
    warn(reads + ", earlier than the day this kestrl was built, " +
         isoDate(kBuildDate / 10000, kBuildDate / 100 % 100, kBuildDate % 100) +
         ": it has not been set, and every age would be wrong. Set the clock, or let the "
         "system take the time from the network, before the run.");
  } else if (today.year > kLastYear) {
    warn(reads + ", later than " + std::to_string(kLastYear) +
         ": it is surely wrong, and so would every age be. Set the clock before the run.");
  }
}

void Warnings::aboutDrives() {
  for (const dosbox::AutoexecMounts::Note& note : facts_.driveSources.notes) {
    warn(text::visible(note.file) + " line " + std::to_string(note.line) + ", " +
         text::quoted(note.text) + ": " + text::visible(note.words) + ".");
  }
}

void Warnings::aboutConfiguration() {
  // Comes first because a file read as one line also has too few lines; the else leaves only the
  // warning that names the cause.
  if (facts_.lineFeedsAlone) {
    warn(
        "KESTRL.CFG's lines end in LF alone, so kestrl reads the file as one line. Give it "
        "CR LF line ends: sed -i 's/$/\\r/' KESTRL.CFG (or unix2dos KESTRL.CFG).");
  } else if (facts_.failure && dry_run::fileOf(facts_.failure->step) == dry_run::kConfiguration &&
             facts_.failure->number == ErrorNumber::InputPastEndOfFile) {
    warn("KESTRL.CFG has " + std::to_string(facts_.configurationLines) + " line" +
         (facts_.configurationLines == 1 ? "" : "s") + "; it needs seven.");
  }
  if (!facts_.config) return;

  const dry_run::CheckFacts::Texts& config = *facts_.config;
  const std::string_view userDir = config.userDir;
  // An empty directory is no trap, as the name is then USERS.DAT alone. "D:\DATA", though, would
  // name "D:\DATAUSERS.DAT".
  if (!userDir.empty() && userDir.back() != '\\' && userDir.back() != '/') {
    warn("Line 3, the user file's directory " + text::quoted(userDir) +
         ", does not end in a separator: with USERS.DAT it names " +
         text::quoted(std::string(userDir) + "USERS.DAT") + ". End it with \\, as in " +
         text::quoted(std::string(userDir) + "\\") + ".");
  }
  const std::array<std::string_view, 2> names = {userDir, config.screenBase};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!hasDriveLetter(names[i])) continue;
    // Clearing bit 20 hex makes an ASCII letter upper case: 'c' is 63 hex and becomes 43, 'C'.
    // hasDriveLetter has made sure that it is a letter.
    const char letter = static_cast<char>(names[i][0] & ~0x20);
    // A letter with a root stands for a directory, so there is nothing to warn of.
    if (!facts_.drives.rootOf(letter).empty()) continue;
    const bool windows = facts_.hostDriveLetters;
    // hostDrives has one bit for each letter, A the lowest: for C the shift is 2. It counts only
    // on a host with drive letters of its own.
    if (windows && (facts_.hostDrives >> (letter - 'A') & 1) != 0) continue;
    const std::string line =
        "Line " + std::to_string(i + 3) + ", " + std::string(kLineNames[i + 2]);
    const std::string variable = std::string("KESTRL_DRIVE_") + letter;
    warn(line + ", begins with the drive " + letter + ":, which " +
         (windows         ? "is not a drive here"
          : letter == 'C' ? "here is the root directory /"
                          : "stands for nothing here") +
         ". For a board run in a DOS emulator, set " + variable +
         " to the directory that stands for its " + letter +
         ": drive, or, in DOSBox, name DOSBox's configuration, whose mount lines set it, with "
         "--dosbox-conf=FILE or KESTRL_DOSBOX_CONF.");
  }
  const std::array<std::string_view, 3> shown = {config.heading, config.footer, config.title};
  const codepages::CodePage& page =
      facts_.design ? *facts_.design->codePage : codepages::codePage437();
  const std::string number = std::to_string(page.number);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Only the first such letter is taken, so a line gets one warning however many it holds.
    const std::string_view letter = firstUtf8Letter(shown[i]);
    if (letter.empty()) continue;
    std::string seen;
    // Shows each byte as a character of its own, as callers would see it: C3 A9 becomes two
    // characters in code page 437, "├⌐".
    for (char byte : letter) seen += codepages::utf8GlyphOf(page, static_cast<unsigned char>(byte));
    warn("Line " + std::to_string(i + 5) + ", " + std::string(kLineNames[i + 4]) +
         ", holds UTF-8 text: callers see each of its bytes as a code-page-" + number +
         " character, " + text::quoted(letter) + " as " + text::quoted(seen) +
         ". Write the line in code page " + number + ".");
  }
}

void Warnings::aboutUserFile() {
  if (!facts_.scan) return;
  // Returns at once, or the empty file would bring a second warning that it holds no records.
  if (facts_.userFileCreated) {
    warn(text::visible(facts_.names[dry_run::kUserFile].dosName) +
         " is not there: a run creates it empty and counts no one.");
    return;
  }
  if (facts_.scan->records == 0) warn("The user file holds no records.");
  if (facts_.leaveOutHighest > facts_.scan->records) {
    warn("--leave-out names record " + std::to_string(facts_.leaveOutHighest) +
         ", past the user file's last record (" + std::to_string(facts_.scan->records) +
         "): it leaves out no one there.");
  }
  if (facts_.userBase) {
    if (facts_.userBase->ambiguous != 0) {
      warn(std::to_string(facts_.userBase->ambiguous) +
           " birth dates hang on a rule of the board's that may not be what the sysop meant "
           "(see Users): check the board's date setting and those users' dates.");
    }
    // The test below is for USERS.DAT records, whose length is fixed; it says nothing of another
    // board's user base.
    return;
  }
  // The remainder is the incomplete record at the end: records of 100 bytes in a file of 250 would
  // leave 50.
  if (const std::int64_t part = facts_.scan->length % stats::kRecordLength; part != 0) {
    warn("The user file's length, " + std::to_string(facts_.scan->length) +
         " bytes, is not a whole number of " + std::to_string(stats::kRecordLength) +
         "-byte records: its last " + std::to_string(part) +
         " bytes are no record and are not counted.");
  }
}

void Warnings::aboutScreen() {
  // Each name found only regardless of case once, though the files share
  // directories; a name that is not there (a file a run creates) is none.
  std::vector<std::string> warned;
  for (dry_run::CheckedFile file :
       {dry_run::kConfiguration, dry_run::kUserFile, dry_run::kDisplayFile}) {
    if (!facts_.reachedFile(file)) continue;
    for (const files::CaseFound& found : facts_.names[file].foundByCase) {
      if (std::find(warned.begin(), warned.end(), found.hostPath) != warned.end()) continue;
      warned.push_back(found.hostPath);
      warn(text::visible(found.hostPath) + " was found for " + text::visible(found.dosName) +
           " only regardless of the case of its letters.");
    }
  }
  if (!facts_.screen) return;
  // A view, so cutting lines off its front copies nothing and leaves the facts unchanged.
  std::string_view screen = *facts_.screen;
  for (int line = 1; !screen.empty(); ++line) {
    const std::size_t end = screen.find("\r\n");
    const std::string_view text = screen.substr(0, end);
    // A last line without CR LF has end at npos, where end + 2 would wrap round to 1; the whole
    // rest is removed instead, which ends the loop.
    screen.remove_prefix(end == std::string_view::npos ? screen.size() : end + 2);
    const int columns = screen::visibleColumns(text);
    // Exactly 80 columns is a trap too: the screen has already gone on to the next row when the CR
    // LF comes, and that skips it.
    if (columns < screen::kColumns) continue;
    warn("Line " + std::to_string(line) + " of the display screen shows " +
         std::to_string(columns) + " characters: the board's " + std::to_string(screen::kColumns) +
         "-column screen goes on with it in the next row" +
         (columns == screen::kColumns ? ", and leaves that row empty." : "."));
  }
}

void Warnings::aboutBoardCodes() {
  // What the other forms make of each kind: "@X" codes are the display
  // screen's colours, which they follow; the others they show as written.
  auto tail = [](screen::BoardCode kind) -> std::string_view {
    // Each text begins with its own ':' or ';', since it is joined directly behind boardCodeWords.
    switch (kind) {
      case screen::BoardCode::Colour:
        return ": the board changes its colours there, and so do the other forms.";
      case screen::BoardCode::ControlA:
        return "; the other forms show it as the character it is.";
      case screen::BoardCode::Macro:
      case screen::BoardCode::Pipe:
        break;
    }
    return "; the other forms show it as it stands.";
  };
  if (!facts_.config) return;
  const dry_run::CheckFacts::Texts& config = *facts_.config;
  const std::array<std::string_view, 3> shown = {config.heading, config.footer, config.title};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string line =
        "Line " + std::to_string(i + 5) + ", " + std::string(kLineNames[i + 4]) + ", holds ";
    // A line with several codes gets a warning for each one that boardCodesIn finds.
    for (const screen::FoundCode& code : screen::boardCodesIn(shown[i])) {
      warn(line + boardCodeWords(code) + std::string(tail(code.kind)));
    }
  }
}

}  // namespace

// Gives a phrase to stand inside a sentence, after words such as "holds", so it has no full stop
// of its own. The code is quoted as found, except for Ctrl-A, which is described in words.
std::string boardCodeWords(const screen::FoundCode& code) {
  switch (code.kind) {
    case screen::BoardCode::Colour:
      return "the colour code " + text::quoted(code.text);
    case screen::BoardCode::Macro:
      return text::quoted(code.text) +
             ", which the board may take for one of its macros (one of them hangs up on the "
             "caller)";
    case screen::BoardCode::Pipe:
      return text::quoted(code.text) + ", a colour code of other boards";
    case screen::BoardCode::ControlA:
      // Leaves the switch for the return below it, so every path gives a text.
      break;
  }
  return "byte 1 (Ctrl-A), which begins a colour code on other boards";
}

std::vector<std::string> checkWarnings(const dry_run::CheckFacts& facts) {
  return Warnings(facts).all();
}

}  // namespace kestrl::check
