/*
 * Reads the program's arguments into one CommandLine and holds the help and version texts.
 * readCommandLine first looks through the whole line for a help request, then for a leading
 * --version, then takes the arguments from left to right, trying each against the options in turn.
 * Each option's branch checks its value, stores it and goes on to the next argument. The first
 * thing wrong ends the reading with a Mistake line that carries the message, so a caller must look
 * at the command before using the other fields.
 */
#include "settings/command_line.h"

#include <array>
#include <vector>

#include "codepages/code_pages.h"
#include "text/ascii.h"
#include "text/shown_text.h"

namespace kestrl::settings {

namespace {

// Ties a form to its option and its file extension, which is kept without the dot.
struct FormOption {
  FormKind kind;
  std::string_view option;
  std::string_view extension;
};
// optionOf and extensionOf use a FormKind's value as the index here, so the entries must stand in
// the order of the enumerators. A new kind needs its entry at the matching place, or both would
// answer for another form.
constexpr std::array<FormOption, 4> kFormOptions = {{
    {FormKind::Ansi, "--ans", "ANS"},
    {FormKind::Ascii, "--asc", "ASC"},
    {FormKind::Html, "--html", "HTML"},
    {FormKind::Json, "--json", "JSON"},
}};

constexpr std::string_view kHideBelow = "--hide-below";
constexpr std::string_view kDosboxConf = "--dosbox-conf";
// With 2 only a count of 1 is hidden; a limit of 1 would hide nothing. Both limits are also
// written out in the --hide-below message and in the help, which must change with them.
constexpr int kLeastHidden = 2;
constexpr int kMostHidden = 100;
constexpr std::string_view kLeaveOut = "--leave-out";
constexpr std::string_view kUsers = "--users";
constexpr std::string_view kLog = "--log";
constexpr std::string_view kTemplate = "--template";
constexpr std::string_view kLabels = "--labels";
constexpr std::string_view kCodePage = "--codepage";
constexpr std::string_view kGroups = "--groups";

// A whole number of digits alone, in `least` to `most`.
std::optional<int> numberIn(std::string_view digits, int least, int most) {
  // The range is tested on the 64-bit value, before the cast, so a number too large for int is
  // refused and not cut down to one that seems to fit.
  const std::optional<std::int64_t> number = text::digitsValue(digits);
  if (!number || *number < least || *number > most) return std::nullopt;
  return static_cast<int>(*number);
}

// "13,18,65": the age groups of those lower edges.
std::optional<stats::AgeGroups> groupsOf(std::string_view list) {
  // "13,18,65" is eaten from the left: 13 is read and "18,65" remains, then 18 and "65", then 65,
  // where no comma is found and the loop ends. One bad edge refuses the whole list.
  std::vector<int> edges;
  while (true) {
    const std::size_t comma = list.find(',');
    // With no comma left, find gives npos and substr takes all that remains.
    const auto edge = numberIn(list.substr(0, comma), 0, stats::AgeGroups::kOldestEdge);
    if (!edge) return std::nullopt;
    edges.push_back(*edge);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // Only the range of each single edge is checked above; how the edges fit together is left to
  // fromEdges.
  return stats::AgeGroups::fromEdges(edges);
}

// "437, 737, 850, ..."
std::string codePageList() {
  // Built from the known code pages at the time of the mistake, so the message follows that list
  // without a second copy to keep.
  std::string list;
  for (const int number : codepages::knownCodePages()) {
    list += (list.empty() ? "" : ", ") + std::to_string(number);
  }
  return list;
}

bool asksForHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

// Tells a known word in the wrong place from an unknown option, so that the two get different
// messages.
bool standsAlone(std::string_view argument) {
  return asksForHelp(argument) || argument == "--version";
}

std::string tryHelp() { return " (try 'kestrl --help')\n"; }

// Starts from a fresh CommandLine, so no option read before the mistake reaches the caller. The
// text is given without the program's name, a final full stop or a newline, as these ends are
// added here.
CommandLine mistake(std::string text) {
  CommandLine line;
  line.command = Command::Mistake;
  line.mistake = "kestrl: " + std::move(text) + tryHelp();
  return line;
}

// "-" would be a file of that name, not the standard output; a path ending
// in a separator names a directory, not a file in it.
bool namesNoFile(std::string_view path) {
  // An empty path gives false here, so callers test for one themselves.
  return path == "-" || path.ends_with('/') || path.ends_with('\\');
}

// "--ans" or "--ans=PATH" for `option`: true when `argument` is one of
// them, with the path after "=" in `path`.
bool takesOption(std::string_view argument, std::string_view option, std::string_view& value,
                 bool& hasValue) {
  if (!argument.starts_with(option)) return false;
  // What follows the option must be nothing or start with "=". For "--ans", the argument
  // "--answer" leaves "wer" and is no match, so it ends as an unknown option.
  const std::string_view rest = argument.substr(option.size());
  if (rest.empty()) {
    // `value` is left as it was; the caller passes in an empty one.
    hasValue = false;
    return true;
  }
  if (rest.front() != '=') return false;
  // "--ans=" gives an empty value with hasValue true, which callers can tell from a bare "--ans".
  // Only the first "=" divides: "--log=a=b" has the value "a=b".
  hasValue = true;
  value = rest.substr(1);
  return true;
}

}  // namespace

// The version is the build's, that of the latest changelog entry; the
// copyright and licence are LICENSE's.
constexpr std::string_view kVersionLines =
    "kestrl " KESTRL_VERSION
    "\n"
    "Copyright 2026 The kestrl authors\n"
    "Licence MIT: you may use, copy, change and pass on kestrl as its LICENSE says.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
// Stops the build if the version text and kProgramName come to differ in the name they begin with.
static_assert(kVersionLines.starts_with(kProgramName));
const std::string_view kVersionNumber = KESTRL_VERSION;
const std::string_view kVersion = kVersionLines;

namespace {

// The texts as one, in static storage.
template <const std::string_view&... kParts>
struct Joined {
  // The array is exactly as long as the parts together and is filled at compile time, so no code
  // runs at start-up to join them. There is no room for a closing NUL: kText must be used with its
  // length, not as a C string.
  static constexpr auto kChars = [] {
    std::array<char, (kParts.size() + ...)> chars{};
    std::size_t at = 0;
    for (std::string_view part : {kParts...}) {
      for (char c : part) chars[at++] = c;
    }
    return chars;
  }();
  static constexpr std::string_view kText{kChars.data(), kChars.size()};
};

// The part of the help that both platforms share. It is written by hand, so an option added to
// readCommandLine needs its lines here too.
constexpr std::string_view kUsageHead =
    "Usage: kestrl [--check] [--ans[=PATH]] [--asc[=PATH]] [--html[=PATH]]\n"
    "              [--json[=PATH]] [--hide-below=K] [--dosbox-conf=FILE]...\n"
    "              [--leave-out=LIST]... [--log=FILE] [--users=KIND[:PATH]]\n"
    "              [--template=FILE] [--labels=FILE] [--codepage=N]\n"
    "              [--transliterate] [--groups=EDGES]\n"
    "       kestrl --help | --version\n"
    "\n"
    "Counts the users of a bulletin board in twelve age groups, by the birth\n"
    "dates in its user file USERS.DAT, and writes the colour display screen\n"
    "(a .BBS file) that the board shows its callers. Run it in the board's\n"
    "directory, which holds KESTRL.CFG: seven lines, each ending in CR LF.\n"
    "\n"
    "  line 1, 2  not used\n"
    "  line 3     the user file's directory, with its final separator: C:\\BOARD\\\n"
    "  line 4     the display screen's path and base name (.BBS is added): AGES\n"
    "  line 5     the heading, the screen's first line\n"
    "  line 6     the footer, its last line\n"
    "  line 7     the title, centred over the box\n"
    "\n"
    "Options:\n"
    "  --check         read the configuration and the user file as a run would,\n"
    "                  and show the paths, the counts, the display screen as\n"
    "                  callers will see it and what may be wrong; nothing is\n"
    "                  written\n"
    "  --ans[=PATH]    also write the screen as ANSI with a SAUCE record (.ANS)\n"
    "  --asc[=PATH]    also write it as plain ASCII text (.ASC)\n"
    "  --html[=PATH]   also write it as a web page (.HTML)\n"
    "  --json[=PATH]   also write the counts as JSON (.JSON)\n"
    "                  (without PATH, beside the display file, with its name)\n"
    "  --hide-below=K  show a count from 1 to K-1 as <K in every output (K from\n"
    "                  2 to 100), so that a small group names no one\n"
    "  --dosbox-conf=FILE\n"
    "                  take the drive letters from the mount lines of a DOS\n"
    "                  emulator's configuration file (again for more files, in\n"
    "                  the emulator's order)\n"
    "  --leave-out=LIST\n"
    "                  count no one in the records LIST numbers (from 1, as\n"
    "                  in 1,4-6), the sysop's; with --users also name:NAME, level:N\n"
    "  --users=KIND[:PATH]  read another board's user base (PATH, else its usual\n"
    "                  name): synchronet[-day-first], enigma, mystic, wwiv,\n"
    "                  renegade, telegard, maximus, remoteaccess or a layout\n"
    "  --log=FILE      add one line to FILE after the run: the date and time, the\n"
    "                  exit status, and the counts or the error\n"
    "  --template=FILE\n"
    "                  draw the screen from FILE, a .BBS or an .ANS with codes in\n"
    "                  braces: {heading}, {title:C   }, {label3}, {#3}, {bar3   }\n"
    "  --labels=FILE   the labels and words from FILE (UTF-8, NAME=TEXT lines)\n"
    "  --codepage=N    the code page of the labels: 437 (the default), 737, 850,\n"
    "                  852, 857, 860, 861, 863, 865 or 866\n"
    "  --transliterate\n"
    "                  write a letter the code page lacks as the nearest ASCII\n"
    "  --groups=EDGES  count in the groups that begin at these ages, as in\n"
    "                  13,18,25,35,50,65 (under 13, 13 - 17 ... 65 and over)\n"
    "  -h, --help      show this help (also /?)\n"
    "  --version       show the version\n"
    "\n";

// Ends the help with what differs by platform: drive letters, the separator between configuration
// files, and the nightly run.
constexpr std::string_view kPosixUsageTail =
    "KESTRL_DRIVE_C ... KESTRL_DRIVE_Z name the directory that a drive letter\n"
    "stands for (unset, C: is / and other letters are refused); KESTRL_DOSBOX_CONF\n"
    "lists emulator configuration files (\":\" between them), as --dosbox-conf\n"
    "gives them. KESTRL_USERS gives --users's value; every kind is read here.\n"
    "\n"
    "Every night at 04:30, from the board's directory (crontab -e):\n"
    "  30 4 * * * cd /srv/board && kestrl > /dev/null\n"
    "\n"
    "Exit status: 0, or the number of the error that ended the run; --check: 0,\n"
    "1 with warnings, or the error number the run would end with. See kestrl(1).\n"
    "\n"
    "Report bugs to kestrl@packages.kestrl.org with what kestrl --version and\n"
    "kestrl --check print (BUGS in kestrl(1) says what else helps).\n";

// Backslashes and quotes are doubled or escaped for the C++ literal; the reader sees C:\BOARD and
// plain quotes.
constexpr std::string_view kWindowsUsageTail =
    "KESTRL_DRIVE_C ... KESTRL_DRIVE_Z name the directory that a drive letter\n"
    "stands for (unset, a letter is this computer's own drive); KESTRL_DOSBOX_CONF\n"
    "lists emulator configuration files (\";\" between them), as --dosbox-conf\n"
    "gives them. KESTRL_USERS gives --users's value; every kind is read here\n"
    "but enigma (SQLite), which only kestrl for Linux reads.\n"
    "\n"
    "Every night at 04:30 in C:\\BOARD, by a task made once from a command\n"
    "prompt, with kestrl.exe in C:\\kestrl and each night's line in KESTRL.LOG:\n"
    "  schtasks /create /sc daily /st 04:30 /tn kestrl-board ^\n"
    "    /tr \"cmd /c cd /d C:\\BOARD && C:\\kestrl\\kestrl.exe --log=KESTRL.LOG > NUL\"\n"
    "\n"
    "Exit status: 0, or the number of the error that ended the run; --check: 0,\n"
    "1 with warnings, or the error number the run would end with. See kestrl.txt.\n"
    "\n"
    "Report bugs to kestrl@packages.kestrl.org with what kestrl --version and\n"
    "kestrl --check print (BUGS in kestrl.txt says what else helps).\n";

}  // namespace

// Both texts exist in every build, so either can be had on any platform.
const std::string_view kUsage = Joined<kUsageHead, kPosixUsageTail>::kText;
const std::string_view kWindowsUsage = Joined<kUsageHead, kWindowsUsageTail>::kText;

std::string_view optionOf(FormKind kind) {
  return kFormOptions[static_cast<std::size_t>(kind)].option;
}

std::string_view extensionOf(FormKind kind) {
  return kFormOptions[static_cast<std::size_t>(kind)].extension;
}

CommandLine readCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  // No arguments is no mistake: the defaults of CommandLine stand.
  if (arguments.empty()) return line;
  // --help wins wherever it stands, whatever else the line holds: one who
  // asks for it is unsure of the rest.
  for (const std::string_view argument : arguments) {
    if (asksForHelp(argument)) {
      line.command = Command::Help;
      return line;
    }
  }
  const std::string_view first = arguments.front();
  // --version counts only as the first argument and must be alone. Further along it reaches the
  // end of the loop below and is reported as unexpected.
  if (first == "--version") {
    if (arguments.size() > 1) {
      return mistake("unexpected argument '" + text::visible(arguments[1]) + "' after " +
                     std::string(first));
    }
    line.command = Command::Version;
    return line;
  }

  // Kept apart from line.codePage, so that a second --codepage is refused whatever number the
  // first one gave.
  bool codePageGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Both are new for each argument, so no value is carried over from the one before.
    std::string_view value;
    bool hasValue = false;
    // Compared whole, as it takes no value: "--check=x" matches nothing and is reported as an
    // unknown option.
    if (argument == "--check") {
      if (line.command == Command::Check) return mistake("--check given twice");
      line.command = Command::Check;
      continue;
    }
    if (takesOption(argument, kDosboxConf, value, hasValue)) {
      if (!hasValue || value.empty()) {
        return mistake("--dosbox-conf needs a file, as in --dosbox-conf=dosbox.conf");
      }
      // May be repeated; the files keep the order of the command line, which the help promises to
      // follow.
      line.dosboxConfs.emplace_back(value);
      continue;
    }
    if (takesOption(argument, kHideBelow, value, hasValue)) {
      // 0 can stand for "not given" because numberIn lets no value below 2 through.
      if (line.hideBelow != 0) return mistake("--hide-below given twice");
      const std::optional<int> k =
          hasValue ? numberIn(value, kLeastHidden, kMostHidden) : std::nullopt;
      if (!k) return mistake("--hide-below needs a number from 2 to 100, as in --hide-below=5");
      line.hideBelow = *k;
      continue;
    }
    if (takesOption(argument, kUsers, value, hasValue)) {
      if (line.users) return mistake("--users given twice");
      // `why` stays empty when no value was given, and the general message is used then; a reason
      // from readUserBaseChoice goes before it.
      std::string why;
      line.users = hasValue ? user_bases::readUserBaseChoice(value, why) : std::nullopt;
      if (!line.users) {
        return mistake(why.empty() ? "--users needs the kind of user base, as in --users=synchronet"
                                   : why);
      }
      continue;
    }
    // The name: and level: forms must be tried before the plain list, which would otherwise take
    // them for record numbers. A bare "--leave-out" fails the hasValue test in both and gets its
    // message from the list's branch. Names may be given again and again, the level and the list
    // once each.
    if (takesOption(argument, kLeaveOut, value, hasValue) && hasValue &&
        value.starts_with("name:")) {
      // 5 is the length of "name:", so a value of that size has no name after it.
      if (value.size() == 5)
        return mistake("--leave-out=name: needs a name, as in --leave-out=name:Sysop");
      line.leaveOutNames.emplace_back(value.substr(5));
      continue;
    }
    if (takesOption(argument, kLeaveOut, value, hasValue) && hasValue &&
        value.starts_with("level:")) {
      if (line.leaveOutLevel) return mistake("--leave-out=level: given twice");
      // 6 is the length of "level:".
      const std::optional<std::int64_t> level = text::digitsValue(value.substr(6));
      if (!level) {
        return mistake("--leave-out=level: needs a security level, as in --leave-out=level:255");
      }
      line.leaveOutLevel = *level;
      continue;
    }
    if (takesOption(argument, kLeaveOut, value, hasValue)) {
      // An empty list means that none was read yet.
      if (!line.leaveOut.empty()) return mistake("--leave-out given twice");
      const auto list = hasValue ? stats::RecordList::read(value) : std::nullopt;
      if (!list) {
        return mistake("--leave-out needs record numbers from 1, as in --leave-out=1,4-6");
      }
      line.leaveOut = *list;
      continue;
    }
    if (takesOption(argument, kLog, value, hasValue)) {
      if (!line.log.empty()) return mistake("--log given twice");
      if (!hasValue || value.empty()) return mistake("--log needs a file, as in --log=KESTRL.LOG");
      if (namesNoFile(value)) {
        return mistake(text::visible(argument) +
                       " names no file: give the log's file name, as in --log=KESTRL.LOG");
      }
      line.log = value;
      continue;
    }
    if (takesOption(argument, kTemplate, value, hasValue)) {
      if (!line.templateFile.empty()) return mistake("--template given twice");
      // Without a value there is no dot and the extension is empty, which the test below refuses.
      // Upper case lets "ages.ans" pass as well as "AGES.ANS".
      const std::size_t dot = value.rfind('.');
      const std::string extension =
          dot == std::string_view::npos ? "" : text::asciiUpper(value.substr(dot + 1));
      // The last test refuses a name that is an extension alone. In "art/.BBS" the separator is at
      // 3 and the dot at 4; in ".BBS" no separator is found, and npos + 1 wraps to 0, the dot's
      // place.
      if (!hasValue || (extension != "BBS" && extension != "ANS") ||
          value.find_last_of("/\\") + 1 == dot) {
        return mistake("--template needs a .BBS or an .ANS file, as in --template=AGES-TPL.BBS");
      }
      line.templateFile = value;
      line.templateKind = extension == "ANS" ? templates::ArtKind::Ans : templates::ArtKind::Bbs;
      continue;
    }
    if (takesOption(argument, kLabels, value, hasValue)) {
      if (!line.labelsFile.empty()) return mistake("--labels given twice");
      if (!hasValue || value.empty()) {
        return mistake("--labels needs a file, as in --labels=LABELS.TXT");
      }
      line.labelsFile = value;
      continue;
    }
    if (takesOption(argument, kCodePage, value, hasValue)) {
      if (codePageGiven) return mistake("--codepage given twice");
      // The bounds only keep the number small; codePageNumbered decides whether it is one that can
      // be used.
      const auto number = hasValue ? numberIn(value, 0, 9999) : std::nullopt;
      if (!number || codepages::codePageNumbered(*number) == nullptr) {
        return mistake("--codepage needs one of " + codePageList() + ", as in --codepage=850");
      }
      codePageGiven = true;
      line.codePage = *number;
      continue;
    }
    if (argument == "--transliterate") {
      if (line.transliterate) return mistake("--transliterate given twice");
      line.transliterate = true;
      continue;
    }
    if (takesOption(argument, kGroups, value, hasValue)) {
      if (line.groups) return mistake("--groups given twice");
      // A refused list leaves line.groups empty, which the next test catches along with a missing
      // value.
      line.groups = hasValue ? groupsOf(value) : std::nullopt;
      if (!line.groups) {
        return mistake(
            "--groups needs the ages that begin the groups, from 0 to 120 and at most eleven "
            "besides 0, as in --groups=13,18,25,35,50,65");
      }
      continue;
    }
    bool taken = false;
    for (const FormOption& form : kFormOptions) {
      if (!takesOption(argument, form.option, value, hasValue)) continue;
      // Compared by kind, so "--ans" followed by "--ans=X.ANS" is a repeat too, even though only
      // one names a path.
      for (const FormRequest& asked : line.forms) {
        if (asked.kind == form.kind) return mistake(std::string(form.option) + " given twice");
      }
      // Refused, as the empty path stored below would look the same as that of an option without
      // "=".
      if (hasValue && value.empty()) {
        return mistake(std::string(form.option) + "= needs a path after the =");
      }
      if (hasValue && namesNoFile(value)) {
        return mistake(text::visible(argument) +
                       " names no file: give the form's file name, as in " +
                       std::string(form.option) + "=AGES." + std::string(form.extension));
      }
      line.forms.push_back({form.kind, std::string(value)});
      taken = true;
      // Leaves only the loop over the forms; `taken` then moves on to the next argument.
      break;
    }
    if (taken) continue;
    // A leading "/" counts as an option as well, so a stray path such as "/srv/board" is called an
    // unknown option, while "AGES" is an unexpected argument.
    const bool option = argument.starts_with('-') || argument.starts_with('/');
    if (option && !standsAlone(argument)) {
      return mistake("unknown option '" + text::visible(argument) + "'");
    }
    std::string text = "unexpected argument '" + text::visible(argument) + "'";
    // Names the argument before it, as in "unexpected argument '--version' after --check", to show
    // where on the line it stands.
    if (i > 0) text += " after " + text::visible(arguments[i - 1]);
    return mistake(std::move(text));
  }
  return line;
}

}  // namespace kestrl::settings
