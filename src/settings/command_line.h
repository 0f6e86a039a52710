#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stats/age_groups.h"
#include "stats/record_list.h"
#include "template/screen_forms.h"
#include "template/template_art.h"
#include "user_bases/user_base_kind.h"

namespace kestrl::settings {

// What the command line asks for.
enum class Command {
  Run,      // the job, as the board's events call it
  Check,    // --check: the dry run
  Help,     // --help, -h, /?
  Version,  // --version
  Mistake,  // anything else
};

// A further form of the display screen, written after the display file.
using FormKind = templates::FormKind;

struct FormRequest {
  FormKind kind = FormKind::Ansi;
  // The host path given with "=PATH", relative to the working directory;
  // empty for the file beside the display file.
  std::string path;
};

struct CommandLine {
  Command command = Command::Run;
  // Run and Check: the forms asked for, in the order of their options.
  std::vector<FormRequest> forms;
  // --hide-below=K: counts from 1 to K-1 are shown as "<K"; 0 without it.
  int hideBelow = 0;
  // Run and Check: --dosbox-conf=FILE, each in the order given.
  std::vector<std::string> dosboxConfs;
  // --leave-out=LIST: the record numbers not counted; empty without it.
  stats::RecordList leaveOut;
  // --leave-out=name:NAME (as often as wanted) and --leave-out=level:N:
  // the users not counted by name, and from a security level up.
  std::vector<std::string> leaveOutNames;
  std::optional<std::int64_t> leaveOutLevel;
  // --users=KIND[:PATH]: the user base to read; none for the default layout
  // (or what KESTRL_USERS says).
  std::optional<user_bases::UserBaseChoice> users;
  // --log=FILE: the host path, relative to the working directory, of the
  // file each run adds its one line to; empty without it.
  std::string log;
  // --template=FILE: the sysop's template, a .BBS or an .ANS (host path,
  // relative to the working directory); empty for the default.
  std::string templateFile;
  templates::ArtKind templateKind = templates::ArtKind::Bbs;
  // --labels=FILE: the labels file; empty for the English words.
  std::string labelsFile;
  // --codepage=N: the code page of the labels and of the screen's bytes.
  int codePage = 437;
  // --transliterate: a letter the code page lacks as the ASCII nearest it.
  bool transliterate = false;
  // --groups=EDGES: the age groups; the twelve of the default without it.
  std::optional<stats::AgeGroups> groups;
  std::string mistake;  // for Mistake: the one line that explains it
};

// Reads the arguments (without the program's name). --help, -h or /?
// anywhere asks for the help, whatever else is there; --version stands
// alone; --check, --ans[=PATH], --asc[=PATH], --html[=PATH],
// --json[=PATH], --hide-below=K (2 to 100), --leave-out=LIST (record
// numbers and ranges, "1,4-6"), --leave-out=level:N, --users=KIND[:PATH],
// --log=FILE, --template=FILE (a .BBS or an .ANS), --labels=FILE,
// --codepage=N (one kestrl knows), --transliterate and --groups=EDGES
// (whole ages from 0 to 120, making one to twelve groups) may come
// together, each once; --dosbox-conf=FILE and --leave-out=name:NAME as
// often as wanted.
CommandLine readCommandLine(std::span<const std::string_view> arguments);

// The option that asks for a form ("--ans") and the extension of its file
// beside the display file ("ANS").
std::string_view optionOf(FormKind kind);
std::string_view extensionOf(FormKind kind);

// The program's name and version ("1.2", the build's), as the forms give them.
inline constexpr std::string_view kProgramName = "kestrl";
extern const std::string_view kVersionNumber;

// The text --help prints; kWindowsUsage where paths have drive letters
// (its drive letters, its nightly task and its manual's name).
extern const std::string_view kUsage;
extern const std::string_view kWindowsUsage;
// The text --version prints: the version, the copyright, the licence and
// that there is no warranty.
extern const std::string_view kVersion;

}  // namespace kestrl::settings
