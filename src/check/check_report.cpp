/*
 * Builds the text of the check's report from facts that were gathered before. checkReport sets the
 * order of the parts (files, drives, counts, screen, failure, warnings), and the print functions
 * each append theirs to the same string. A part whose facts are absent is left out, so a run that
 * fails early gives a shorter report. Names and paths pass through text::visible on their way into
 * it.
 */
#include "check/check_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "base/run_error.h"
#include "codepages/code_pages.h"
#include "dry_run/check_facts.h"
#include "labels/group_labels.h"
#include "screen/display_preview.h"
#include "screen/shown_counts.h"
#include "stats/age_groups.h"
#include "template/template_art.h"
#include "text/shown_text.h"

namespace kestrl::check {

namespace {

// Indexed by dry_run::CheckedFile, so the order here must be that of its values.
constexpr std::array<std::string_view, 3> kFileRoles = {"configuration", "user file",
                                                        "display file"};
// Indexed by the file that dry_run::fileOf gives for the failing step; printFailure has its own
// words for the forms and the design.
constexpr std::array<std::string_view, 3> kStepNames = {
    "reading the configuration", "reading the user file", "writing the display screen"};

// What a form is, in the list of files.
std::string_view formRole(settings::FormKind kind) {
  switch (kind) {
    case settings::FormKind::Ansi:
      return "ANSI screen";
    case settings::FormKind::Ascii:
      return "ASCII screen";
    case settings::FormKind::Html:
      return "web page";
    case settings::FormKind::Json:
      return "JSON summary";
  }
  return "";
}

// The characters of UTF-8 text: its bytes but those that go on a character.
std::size_t charactersIn(std::string_view utf8) {
  std::size_t characters = 0;
  // A byte that goes on a character has the top bits 10. The two bytes C3 A9 count as one
  // character: C3 & C0 is C0, A9 & C0 is 80.
  for (const char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

std::string roleColumn(std::string_view role) {
  char column[32];
  // The role goes through std::string because %s needs a null at the end, which a string_view need
  // not have. Up to 29 bytes of a role fit into the buffer behind the two blanks; snprintf would
  // cut the rest.
  std::snprintf(column, sizeof column, "  %-15s", std::string(role).c_str());
  return column;
}

// Gives each file one line: the run's own three, then template and labels, the forms and the log.
// Remarks in brackets are added behind the name, so one line can carry several, and the line end
// comes after the last of them.
void printFiles(const dry_run::CheckFacts& facts, std::string& out) {
  for (dry_run::CheckedFile file :
       {dry_run::kConfiguration, dry_run::kUserFile, dry_run::kDisplayFile}) {
    if (!facts.reachedFile(file)) continue;
    const files::FileFacility::ResolvedName& name = facts.names[file];
    out += roleColumn(kFileRoles[file]);
    // A user base of another kind with a path of its own is shown by its host path alone, without
    // a DOS name, or by the path as set when no host path was found.
    const bool hostPathAlone = file == dry_run::kUserFile &&
                               facts.users.kind != user_bases::Kind::Default &&
                               !facts.users.path.empty();
    if (hostPathAlone) {
      out += text::visible(name.hostPath.empty() ? facts.users.path : name.hostPath);
    } else {
      out += name.dosName.empty() ? "(no file name)" : text::visible(name.dosName);
      if (!name.hostPath.empty()) out += "  is  " + text::visible(name.hostPath);
    }
    if (file == dry_run::kUserFile && facts.users.kind != user_bases::Kind::Default) {
      out += "  (read as " + std::string(user_bases::kindWord(facts.users.kind)) + ": " +
             std::string(user_bases::kindBoard(facts.users.kind)) + ")";
    }
    if (name.foundIgnoringCase) out += "  (found regardless of case)";
    for (const names::ShortNameFound& found : facts.shortNames[file]) {
      out += "  (" + text::visible(found.shortName) + " is " + text::visible(found.hostName) + ")";
    }
    if (file == dry_run::kUserFile && facts.userFileCreated)
      out += "  (not there: a run creates it empty)";
    out += '\n';
  }
  if (facts.design) {
    const steps::ScreenDesignRead& design = *facts.design;
    // A design can have a template, labels or both, so each path is tested for itself.
    if (!design.templatePath.empty()) {
      // Art that is absent is tested for before its kind is read, and is then called a display
      // screen.
      out +=
          roleColumn("template") + text::visible(design.templatePath) + "  (" +
          (design.art && design.art->kind == templates::ArtKind::Ans ? "ANSI" : "display screen") +
          " art)\n";
    }
    if (!design.labelsPath.empty()) {
      out += roleColumn("labels") + text::visible(design.labelsPath) + "  (code page " +
             std::to_string(design.codePage->number) + ")\n";
    }
  }
  for (const dry_run::CheckFacts::Form& form : facts.forms) {
    out += roleColumn(formRole(form.kind));
    // Such a form has no path or directory to show, so its line ends here.
    if (!form.placed) {
      out += "(beside the display file, which has no place)\n";
      continue;
    }
    out += text::visible(form.path);
    out += form.directoryThere
               ? "  (its directory is there)"
               : "  (its directory " + text::visible(form.directory) + " is not there)";
    out += '\n';
  }
  if (facts.log) {
    out += roleColumn("log") + text::visible(facts.log->path);
    out += facts.log->directoryThere
               ? "  (a run adds its line)"
               : "  (its directory " + text::visible(facts.log->directory) + " is not there)";
    out += '\n';
  }
}

// Each drive letter that stands for a directory, and where that came from.
void printDrives(const dry_run::CheckFacts& facts, std::string& out) {
  // Collected apart from `out`, so that the heading appears only when some drive has a root.
  std::string lines;
  for (std::size_t i = 0; i < facts.drives.roots.size(); ++i) {
    if (facts.drives.roots[i].empty()) continue;
    // Root 0 is drive A, root 2 drive C. The sources are read with the same index, so both lists
    // must keep this order.
    const char letter = static_cast<char>('A' + i);
    const settings::DriveSource& source = facts.driveSources.sources[i];
    lines += "  ";
    lines += letter;
    lines += ":  " + text::visible(facts.drives.roots[i]) + "  (";
    // The std::string around the prefix is needed: adding a char to a bare literal would move the
    // pointer instead of appending the letter.
    lines += source.kind == settings::DriveSource::Kind::EmulatorFile
                 ? text::visible(source.file) + " line " + std::to_string(source.line)
                 : std::string("KESTRL_DRIVE_") + letter;
    lines += ")\n";
  }
  if (!lines.empty()) out += "\nDrives\n" + lines;
}

std::string isoDate(const stats::CalendarDate& date) {
  char text[16];
  // Pads with zeros, so 5 March 2024 gives 2024-03-05.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// What the reader of another board's user base found.
void printUserBase(const dry_run::CheckFacts& facts, std::string& out) {
  // facts.userBase must be set; printCounts tests it before the call.
  const user_readers::UserBaseScan& base = *facts.userBase;
  out += "\nUser base: " + std::string(user_bases::kindBoard(base.kind)) + " (" +
         std::string(user_bases::kindWord(base.kind));
  if (base.kind == user_bases::Kind::Synchronet) {
    out += facts.users.order == user_bases::DateOrder::DayFirst ? ", dates day first"
                                                                : ", dates month first";
  }
  // The layout follows the kind's word, joined by colons: a record length of 128 and an offset of
  // 40 add ":128:40:" and the word of the format.
  if (base.kind == user_bases::Kind::Layout) {
    out += ":" + std::to_string(facts.users.layout.recordLength) + ":" +
           std::to_string(facts.users.layout.offset) + ":" +
           std::string(user_bases::formatWord(facts.users.layout.format));
  }
  out += "), " + text::visible(base.hostPath) + "\n";
  out += "Users: " + std::to_string(base.records) + " record" + (base.records == 1 ? "" : "s") +
         ", " + std::to_string(base.leftOut) + " of them left out and not counted, " +
         std::to_string(base.deleted) + " deleted and not counted, " +
         std::to_string(base.unreadable) +
         " with a birth date that cannot be read (counted in no group)\n";
  if (!base.states.empty()) {
    out += "  counted in their groups although not active:";
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in the
    // joined texts.
    for (const auto& [state, count] : base.states) {
      out += ' ';
      out += std::to_string(count);
      out += ' ';
      out += state;
      out += ',';
    }
    // Turns the comma behind the last state into the line end. `states` is not empty here, so
    // there is such a comma.
    out.back() = '\n';
  }
  if (base.ambiguous != 0) {
    out += "  " + std::to_string(base.ambiguous) + " birth date" +
           (base.ambiguous == 1 ? "" : "s") +
           " read by a rule of the board's that may surprise (a two-digit year near its window,"
           " or day and month told apart by a number over 12):\n";
    for (const user_readers::AmbiguousDate& date : base.ambiguousExamples) {
      out += "    record " + std::to_string(date.record) + ", " + text::quoted(date.stored) +
             " read as " + isoDate(date.readAs) + "\n";
    }
  }
}

// Needs facts.scan, which checkReport tests first. The user base, when there is one, prints its
// own record counts, and the table of groups below is the same for both.
void printCounts(const dry_run::CheckFacts& facts, std::string& out) {
  const std::int64_t unreadable = facts.buckets.unreadableBirthDates();
  if (facts.userBase) {
    printUserBase(facts, out);
  } else {
    // The words on records left out appear only when the run leaves some out, that is when
    // leaveOutHighest is not 0.
    out += "\nUsers: " + std::to_string(facts.scan->records) + " record" +
           (facts.scan->records == 1 ? "" : "s") + ", " +
           (facts.leaveOutHighest == 0
                ? std::string()
                : std::to_string(facts.scan->leftOut) + " of them left out and not counted, ") +
           std::to_string(unreadable) + " of them with a birth date that cannot be read\n";
  }
  // Two columns, the younger half of the groups on the left.
  const stats::AgeGroups& groups = facts.buckets.groups();
  // column() reads the labels by the group's number, so there must be one for each group in the
  // same order.
  const labels::Labels labels = facts.design ? facts.design->labels : labels::englishLabels(groups);
  // Labels padded to the longest in characters (12 at least), counts to 8.
  std::size_t width = 12;
  for (const labels::GroupLabel& label : labels.groups)
    width = std::max(width, charactersIn(label.text));
  // One cell of the table. The blanks are counted out here because a printf width counts bytes,
  // and a UTF-8 label can have more bytes than characters. `width` is at least the length of each
  // label, so that subtraction cannot go below zero; a count can be longer than 8, so it is
  // tested. The count "37" gets six blanks more in front.
  auto column = [&](int k) {
    const std::string& label = labels.groups[static_cast<std::size_t>(k)].text;
    const std::string count = screen::shownCount(facts.buckets.counter(k), facts.hideBelow);
    return label + std::string(width - charactersIn(label), ' ') + " " +
           std::string(count.size() < 8 ? 8 - count.size() : 0, ' ') + count;
  };
  // Rounds up, so an odd count puts the extra group on the left: 7 groups make 4 rows, and the
  // last has no right half. With 12 groups row 0 shows groups 0 and 6.
  const int rows = (groups.count() + 1) / 2;
  for (int row = 0; row < rows; ++row) {
    out += "  " + column(row);
    if (row + rows < groups.count()) out += "      " + column(row + rows);
    out += '\n';
  }
}

void printFailure(const dry_run::CheckFacts& facts, std::string& out) {
  const steps::StepFailure& failure = *facts.failure;
  const dry_run::CheckedFile file = dry_run::fileOf(failure.step);
  const bool form = failure.step == steps::Step::WriteFurtherForms;
  const bool design = failure.step == steps::Step::ReadDesign;
  // A copy, since the next two lines may replace it: the forms and the design keep their failing
  // path in fields of their own, not in `names`.
  files::FileFacility::ResolvedName name = facts.names[file];
  if (form) name = {{}, facts.formFailurePath, false, {}};
  if (design) name = {{}, facts.designFailurePath, false, {}};
  out += "\nThe run would fail while " +
         std::string(form     ? "writing the further forms"
                     : design ? "reading the template or the labels"
                              : kStepNames[file]) +
         ":\n  ";
  // A refusal has its own words and takes the place of path and host text. Otherwise either of
  // these may be empty: ": " joins them only when both are there, and the line break is left out
  // when neither is, so that no blank line arises.
  if (!facts.refusal.empty()) {
    out += text::visible(facts.refusal) + "\n  ";
  } else {
    if (!name.hostPath.empty()) {
      out += text::visible(name.hostPath) + (failure.hostText.empty() ? "" : ": ");
    }
    out += text::visible(failure.hostText);
    if (!name.hostPath.empty() || !failure.hostText.empty()) out += "\n  ";
  }
  // The number is cast to int so that to_string prints it: "error 53, File not found".
  out += "error " + std::to_string(static_cast<int>(failure.number)) + ", " +
         std::string(errorMessage(failure.number)) + "\n";
}

}  // namespace

std::string checkReport(const dry_run::CheckFacts& facts, const std::vector<std::string>& warnings,
                        ReportLook look) {
  std::string out = "kestrl --check";
  if (!facts.workingDirectory.empty()) out += " in " + text::visible(facts.workingDirectory);
  if (facts.workingOnNoDrive) {
    out += "\n(on no drive: KESTRL.CFG and the names without a drive letter are in it)";
  }
  if (facts.runsAs.switched()) {
    out += "\n  runs as " + text::visible(facts.runsAs.user) + " (owner of " +
           text::visible(facts.runsAs.ownerOf) + ")";
  }
  out += "\n\nFiles\n";
  printFiles(facts, out);
  printDrives(facts, out);
  if (facts.scan) printCounts(facts, out);
  if (facts.screen) {
    out += "\nThe display screen as the board's callers will see it:\n\n";
    // Without a design the screen's bytes are read as code page 437.
    const codepages::CodePage& page =
        facts.design ? *facts.design->codePage : codepages::codePage437();
    out += look.columns < 0
               ? screen::displayPreview(*facts.screen, look.colour, look.utf8, page)
               : screen::fittedPreview(*facts.screen, look.colour, look.utf8, look.columns, page);
  }
  // A failure does not hold back the warnings, which can explain it: a KESTRL.CFG with too few
  // lines gives both.
  if (facts.failure) printFailure(facts, out);
  out += warnings.empty() ? "\nNo warnings.\n" : "\nWarnings:\n";
  for (const std::string& warning : warnings) out += "  * " + warning + "\n";
  return out;
}

}  // namespace kestrl::check
