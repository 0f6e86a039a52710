#include "run/board_check.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "files/host_path.h"
#include "host/clock.h"
#include "host/terminal.h"
#include "run/command_line.h"
#include "run/configuration.h"
#include "run/dry_run_file_system.h"
#include "run/run_settings.h"
#include "run/run_steps.h"
#include "run/screen_forms.h"
#include "screen/code_page_437.h"
#include "screen/display_preview.h"
#include "screen/display_screen.h"
#include "screen/screen_reader.h"
#include "screen/text_screen.h"
#include "stats/age_buckets.h"
#include "stats/age_groups.h"
#include "stats/user_file_scan.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::run {

namespace {

// The files a run works with, in the order of the steps that open them.
enum FileRole { kConfiguration, kUserFile, kDisplayFile };
constexpr std::array<std::string_view, 3> kFileRoles = {"configuration", "user file",
                                                        "display file"};
constexpr std::array<std::string_view, 3> kStepNames = {
    "reading the configuration", "reading the user file", "writing the display screen"};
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
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 0;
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
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::string lastComponent(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// An age group's label as the check shows it: "10 - 14".
std::string labelOf(const stats::AgeGroup& group) {
  std::string label(group.first);
  if (!group.last.empty()) {
    label += " - ";
    label += group.last;
  }
  return label;
}

// What a form is, in the list of files.
std::string_view formRole(FormKind kind) {
  switch (kind) {
    case FormKind::Ansi:
      return "ANSI screen";
    case FormKind::Ascii:
      return "ASCII screen";
    case FormKind::Html:
      return "web page";
    case FormKind::Json:
      return "JSON summary";
  }
  return "";
}

// A code in a text that a board acts on.
enum class BoardCode { Colour, Macro, Pipe, ControlA };
struct FoundCode {
  BoardCode kind;
  std::string_view text;
};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isMacroLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == ':';
}

// The board codes in `text`, in order: "@X" and two hexadecimal digits, an
// "@word@" (letters, digits, "_" and ":"), "|" and two digits, byte 1.
std::vector<FoundCode> boardCodesIn(std::string_view text) {
  std::vector<FoundCode> codes;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.size() >= 4 && rest.starts_with("@X") && isHexDigit(rest[2]) && isHexDigit(rest[3])) {
      codes.push_back({BoardCode::Colour, rest.substr(0, 4)});
      i += 4;
      continue;
    }
    if (rest.front() == '@') {
      std::size_t end = 1;
      while (end < rest.size() && isMacroLetter(rest[end])) ++end;
      if (end > 1 && end < rest.size() && rest[end] == '@') {
        codes.push_back({BoardCode::Macro, rest.substr(0, end + 1)});
        i += end + 1;
        continue;
      }
    }
    if (rest.size() >= 3 && rest.front() == '|' && isDigit(rest[1]) && isDigit(rest[2])) {
      codes.push_back({BoardCode::Pipe, rest.substr(0, 3)});
      i += 3;
      continue;
    }
    if (rest.front() == '\x01') codes.push_back({BoardCode::ControlA, rest.substr(0, 1)});
    ++i;
  }
  return codes;
}

// A text from a file or the host as it may be shown: control bytes (which
// could retitle a terminal or hide its cursor) as \xNN. Built a piece at a
// time: GCC 12 warns falsely of "+" on short texts at -O3.
std::string visible(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      result.append("\\x");
      result.push_back(kHex[byte >> 4]);
      result.push_back(kHex[byte & 0xF]);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result.push_back('"');
  result.append(visible(text));
  result.push_back('"');
  return result;
}

class Check : private StepHooks {
 public:
  Check(Host& host, const RunSettings& settings, const CommandLine& line)
      : host_(host),
        settings_(settings),
        line_(line),
        dry_(host.fileSystem),
        files_(dry_, settings.drives) {}

  int run();

 private:
  void resolved(Step step, const files::FileFacility::ResolvedName& name) override;
  void warnAboutClock();
  void warnAboutConfiguration();
  void warnAboutUserFile();
  void warnAboutScreen();
  void warnAboutBoardCodes();
  void print();
  void printForms(std::string& out);
  std::string countText(float count) const;
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  bool reached(FileRole step) const { return static_cast<int>(step) <= static_cast<int>(reached_); }

  Host& host_;
  const RunSettings& settings_;
  const CommandLine& line_;
  DryRunFileSystem dry_;
  // As in the run: the pool outlives the file facility and the texts.
  text::TextPool pool_;
  text::ScopedTextPool poolScope_{pool_};
  files::FileFacility files_;
  StepResults steps_;
  // The host names of the files, as far as the steps came.
  std::array<files::FileFacility::ResolvedName, 3> names_;
  FileRole reached_ = kConfiguration;
  std::vector<std::string> warnings_;
};

// The file a step works with: the date goes with the configuration, and
// the progress name and the closing with the display file.
FileRole roleOf(Step step) {
  switch (step) {
    case Step::ReadConfiguration:
    case Step::TakeRunDate:
      return kConfiguration;
    case Step::ScanUserFile:
      return kUserFile;
    case Step::ProgressName:
    case Step::WriteDisplayScreen:
    case Step::WriteFurtherForms:
    case Step::CloseAll:
      break;
  }
  return kDisplayFile;
}

int Check::run() {
  steps_ = runSteps(files_, host_.clock, *this, line_.hideBelow);
  warnAboutClock();
  warnAboutConfiguration();
  warnAboutUserFile();
  warnAboutScreen();
  warnAboutBoardCodes();
  print();
  if (steps_.failure) return static_cast<int>(steps_.failure->number);
  return warnings_.empty() ? 0 : 1;
}

void Check::resolved(Step step, const files::FileFacility::ResolvedName& name) {
  reached_ = roleOf(step);
  names_[reached_] = name;
}

void Check::warnAboutClock() {
  const host::CivilDate today = host_.clock.today();
  const std::string reads = "The clock reads " + isoDate(today.year, today.month, today.day);
  if (today.year * 10000 + today.month * 100 + today.day < kBuildDate) {
    warn(reads + ", earlier than the day this kestrl was built, " +
         isoDate(kBuildDate / 10000, kBuildDate / 100 % 100, kBuildDate % 100) +
         ": it has not been set, and every age would be wrong. Set the clock, or let the "
         "system take the time from the network, before the run.");
  } else if (today.year > kLastYear) {
    warn(reads + ", later than " + std::to_string(kLastYear) +
         ": it is surely wrong, and so would every age be. Set the clock before the run.");
  }
}

void Check::warnAboutConfiguration() {
  const DryRunFileSystem::LineTally raw = dry_.linesRead(names_[kConfiguration].hostPath);
  if (raw.lineFeedsAlone()) {
    warn(
        "KESTRL.CFG's lines end in LF alone, so kestrl reads the file as one line. Give it "
        "CR LF line ends: sed -i 's/$/\\r/' KESTRL.CFG (or unix2dos KESTRL.CFG).");
  } else if (steps_.failure && roleOf(steps_.failure->step) == kConfiguration &&
             steps_.failure->number == ErrorNumber::InputPastEndOfFile) {
    warn("KESTRL.CFG has " + std::to_string(raw.count) + " line" + (raw.count == 1 ? "" : "s") +
         "; it needs seven.");
  }
  if (!steps_.config) return;

  const std::string_view userDir = steps_.config->userDir.bytes();
  if (!userDir.empty() && userDir.back() != '\\' && userDir.back() != '/') {
    warn("Line 3, the user file's directory " + quoted(userDir) +
         ", does not end in a separator: with USERS.DAT it names " +
         quoted(std::string(userDir) + "USERS.DAT") + ". End it with \\, as in " +
         quoted(std::string(userDir) + "\\") + ".");
  }
  const std::array<std::string_view, 2> names = {userDir, steps_.config->screenBase.bytes()};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!hasDriveLetter(names[i])) continue;
    const char letter = static_cast<char>(names[i][0] & ~0x20);
    if (!settings_.drives.rootOf(letter).empty()) continue;
    const std::string line =
        "Line " + std::to_string(i + 3) + ", " + std::string(kLineNames[i + 2]);
    const std::string variable = std::string("KESTRL_DRIVE_") + letter;
    warn(line + ", begins with the drive " + letter + ":, which " +
         (letter == 'C' ? "here is the root directory /" : "stands for nothing here") +
         ". For a board run in a DOS emulator, set " + variable +
         " to the directory that stands for its " + letter + ": drive.");
  }
  const std::array<const text::Text*, 3> shown = {&steps_.config->heading, &steps_.config->footer,
                                                  &steps_.config->title};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string_view letter = firstUtf8Letter(shown[i]->bytes());
    if (letter.empty()) continue;
    std::string seen;
    for (char byte : letter) seen += screen::utf8GlyphOf(static_cast<unsigned char>(byte));
    warn("Line " + std::to_string(i + 5) + ", " + std::string(kLineNames[i + 4]) +
         ", holds UTF-8 text: callers see each of its bytes as a code-page-437 character, " +
         quoted(letter) + " as " + quoted(seen) + ". Write the line in code page 437.");
  }
}

void Check::warnAboutUserFile() {
  if (!steps_.scan) return;
  const files::FileFacility::ResolvedName& name = names_[kUserFile];
  if (dry_.wouldCreate() && *dry_.wouldCreate() == name.hostPath) {
    warn(visible(name.dosName) + " is not there: a run creates it empty and counts no one.");
    return;
  }
  if (steps_.scan->records == 0) warn("The user file holds no records.");
  if (const std::int64_t part = steps_.scan->length % stats::kRecordLength; part != 0) {
    warn("The user file's length, " + std::to_string(steps_.scan->length) +
         " bytes, is not a whole number of " + std::to_string(stats::kRecordLength) +
         "-byte records: its last " + std::to_string(part) +
         " bytes are no record and are not counted.");
  }
}

void Check::warnAboutScreen() {
  for (FileRole step : {kConfiguration, kUserFile, kDisplayFile}) {
    const files::FileFacility::ResolvedName& name = names_[step];
    if (!name.foundIgnoringCase) continue;
    warn(visible(lastComponent(name.hostPath)) + " was found for " +
         visible(lastComponent(name.dosName)) + " only regardless of the case of its letters.");
  }
  if (!dry_.written()) return;
  std::string_view screen = *dry_.written();
  for (int line = 1; !screen.empty(); ++line) {
    const std::size_t end = screen.find("\r\n");
    const std::string_view text = screen.substr(0, end);
    screen.remove_prefix(end == std::string_view::npos ? screen.size() : end + 2);
    const int columns = screen::visibleColumns(text);
    if (columns < screen::kColumns) continue;
    warn("Line " + std::to_string(line) + " of the display screen shows " +
         std::to_string(columns) + " characters: the board's " + std::to_string(screen::kColumns) +
         "-column screen goes on with it in the next row" +
         (columns == screen::kColumns ? ", and leaves that row empty." : "."));
  }
}

void Check::warnAboutBoardCodes() {
  if (!steps_.config) return;
  const std::array<const text::Text*, 3> shown = {&steps_.config->heading, &steps_.config->footer,
                                                  &steps_.config->title};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string line =
        "Line " + std::to_string(i + 5) + ", " + std::string(kLineNames[i + 4]) + ", holds ";
    for (const FoundCode& code : boardCodesIn(shown[i]->bytes())) {
      switch (code.kind) {
        case BoardCode::Colour:
          warn(line + "the colour code " + quoted(code.text) +
               ": the board changes its colours there, and so do the other forms.");
          break;
        case BoardCode::Macro:
          warn(line + quoted(code.text) +
               ", which the board may take for one of its macros (one of them hangs up on "
               "the caller); the other forms show it as it stands.");
          break;
        case BoardCode::Pipe:
          warn(line + quoted(code.text) +
               ", a colour code of other boards; the other forms show it as it stands.");
          break;
        case BoardCode::ControlA:
          warn(line +
               "byte 1 (Ctrl-A), which begins a colour code on other boards; the other forms "
               "show it as the character it is.");
          break;
      }
    }
  }
}

// A count as the display screen shows it: hidden as "<K".
std::string Check::countText(float count) const {
  if (screen::isHidden(count, line_.hideBelow)) {
    // Built a piece at a time, as quoted() is.
    std::string hidden = "<";
    hidden += std::to_string(line_.hideBelow);
    return hidden;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(count));
  return text;
}

// The forms asked for: where each would go, and whether its directory is
// there. A form beside the display file has a place once the display file
// has one.
void Check::printForms(std::string& out) {
  const files::FileFacility::ResolvedName& display = names_[kDisplayFile];
  std::string working;
  if (const auto asked = host_.fileSystem.workingDirectory(); asked.ok()) working = asked.value;
  for (const FormRequest& form : line_.forms) {
    char role[32];
    std::snprintf(role, sizeof role, "  %-15s", std::string(formRole(form.kind)).c_str());
    out += role;
    if (form.path.empty() && (!reached(kDisplayFile) || display.dosName.empty())) {
      out += "(beside the display file, which has no place)\n";
      continue;
    }
    const host::PathStyle style = host_.fileSystem.pathStyle();
    const std::string path = formPath(form, display, working, style);
    const std::string directory = files::parentOf(path, style);
    const auto kind = host_.fileSystem.kindOf(directory);
    out += path;
    out += kind.ok() && kind.value == host::PathKind::Directory
               ? "  (its directory is there)"
               : "  (its directory " + directory + " is not there)";
    out += '\n';
  }
}

void Check::print() {
  host::Terminal& terminal = host_.terminal;
  const bool colour = terminal.stdoutIsTerminal() && !settings_.dumbTerminal && !settings_.noColour;
  std::string out = "kestrl --check";
  if (const auto working = host_.fileSystem.workingDirectory(); working.ok()) {
    out += " in " + visible(working.value);
  }
  out += "\n\nFiles\n";
  for (FileRole step : {kConfiguration, kUserFile, kDisplayFile}) {
    if (!reached(step)) continue;
    const files::FileFacility::ResolvedName& name = names_[step];
    char role[32];
    std::snprintf(role, sizeof role, "  %-15s", std::string(kFileRoles[step]).c_str());
    out += role;
    out += name.dosName.empty() ? "(no file name)" : visible(name.dosName);
    if (!name.hostPath.empty()) out += "  is  " + visible(name.hostPath);
    if (name.foundIgnoringCase) out += "  (found regardless of case)";
    if (step == kUserFile && dry_.wouldCreate() && *dry_.wouldCreate() == name.hostPath) {
      out += "  (not there: a run creates it empty)";
    }
    out += '\n';
  }
  printForms(out);

  if (steps_.scan) {
    const std::int64_t unreadable = steps_.buckets.unreadableBirthDates();
    out += "\nUsers: " + std::to_string(steps_.scan->records) + " record" +
           (steps_.scan->records == 1 ? "" : "s") + ", " + std::to_string(unreadable) +
           " of them with a birth date that cannot be read\n";
    // Two columns of six groups each.
    static_assert(stats::kAgeGroupCount == 12);
    for (int row = 0; row < 6; ++row) {
      char line[96];
      std::snprintf(line, sizeof line, "  %-12s %8s      %-12s %8s\n",
                    labelOf(stats::kAgeGroups[static_cast<std::size_t>(row)]).c_str(),
                    countText(steps_.buckets.counter(row)).c_str(),
                    labelOf(stats::kAgeGroups[static_cast<std::size_t>(row + 6)]).c_str(),
                    countText(steps_.buckets.counter(row + 6)).c_str());
      out += line;
    }
  }

  if (dry_.written()) {
    out += "\nThe display screen as the board's callers will see it:\n\n";
    out += screen::displayPreview(*dry_.written(), colour, terminal.speaksUtf8());
  }

  if (steps_.failure) {
    const StepFailure& failure = *steps_.failure;
    const FileRole role = roleOf(failure.step);
    const files::FileFacility::ResolvedName& name = names_[role];
    out += "\nThe run would fail while " + std::string(kStepNames[role]) + ":\n  ";
    if (!name.hostPath.empty()) {
      out += visible(name.hostPath) + (failure.hostText.empty() ? "" : ": ");
    }
    out += failure.hostText;
    if (!name.hostPath.empty() || !failure.hostText.empty()) out += "\n  ";
    out += "error " + std::to_string(static_cast<int>(failure.number)) + ", " +
           std::string(errorMessage(failure.number)) + "\n";
  }

  out += warnings_.empty() ? "\nNo warnings.\n" : "\nWarnings:\n";
  for (const std::string& warning : warnings_) out += "  * " + warning + "\n";
  terminal.writeOut(out);
}

}  // namespace

int checkBoard(Host& host, const RunSettings& settings, const CommandLine& line) {
  Check check(host, settings, line);
  return check.run();
}

}  // namespace kestrl::run
