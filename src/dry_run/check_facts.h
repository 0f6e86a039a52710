#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_facility.h"
#include "files/full_name.h"
#include "host/clock.h"
#include "host/identity.h"
#include "settings/command_line.h"
#include "settings/drive_settings.h"
#include "stats/age_buckets.h"
#include "stats/user_file_scan.h"
#include "steps/run_steps.h"
#include "steps/screen_design.h"
#include "template/template_fill.h"
#include "user_readers/user_base_scan.h"

namespace kestrl::settings {
struct RunSettings;
}  // namespace kestrl::settings

namespace kestrl::dry_run {

// The files a run works with, in the order of the steps that open them.
enum CheckedFile { kConfiguration, kUserFile, kDisplayFile };

// The file that `step` works with: the date goes with the configuration,
// and the progress name and the closing with the display file.
CheckedFile fileOf(steps::Step step);

// What the dry run found, as plain data: all the check judges and prints.
struct CheckFacts {
  host::CivilDate today;
  // The working directory; empty when the host could not tell it.
  std::string workingDirectory;
  // It is outside every set drive, C: among them: KESTRL.CFG and the names
  // without a letter are in it.
  bool workingOnNoDrive = false;
  // Whom the run goes as: the board's owner that a run by the superuser
  // takes on (and the check with it), or no one new.
  host::RunsAs runsAs;
  files::DriveMap drives;
  // Paths have drive letters here, and these are drives (bit 0 for A:).
  bool hostDriveLetters = false;
  std::uint32_t hostDrives = 0;
  // Where each drive letter came from, and the DOS emulator's lines that
  // leave a letter unset.
  settings::Drives driveSources;
  // Per file: the components found by their emulator's short names.
  std::array<std::vector<names::ShortNameFound>, 3> shortNames;
  // The host names of the files, as far as the steps came (`reached`).
  std::array<files::FileFacility::ResolvedName, 3> names;
  CheckedFile reached = kConfiguration;
  bool reachedFile(CheckedFile file) const { return file <= reached; }

  // The lines of KESTRL.CFG as the line reader took them.
  int configurationLines = 0;
  bool lineFeedsAlone = false;
  // The configuration's texts, once it was read.
  struct Texts {
    std::string userDir, screenBase, heading, footer, title;
  };
  std::optional<Texts> config;

  // The user file is missing and a run would create it empty.
  bool userFileCreated = false;
  std::optional<stats::UserFileScan> scan;
  stats::AgeBuckets buckets;
  // The user base read: the kind chosen, and what its reader found (for
  // a kind other than the default layout, once it was read).
  user_bases::UserBaseChoice users;
  std::optional<user_readers::UserBaseScan> userBase;
  int hideBelow = 0;
  // The highest record number --leave-out names; 0 without it.
  std::int64_t leaveOutHighest = 0;

  // The display screen's bytes, as a run would write them.
  std::optional<std::string> screen;

  // How the screen is drawn (the template, the labels, the code page, the
  // groups), once the step that reads them was reached; the host path of
  // the template or labels file whose reading would fail.
  std::optional<steps::ScreenDesignRead> design;
  std::string designFailurePath;
  // What filling the sysop's template found: values too long for their
  // fields, values set apart from the art; for an ANSI template, the
  // columns each of its lines reaches once filled, by its line number.
  std::vector<templates::FillNote> fillNotes;
  struct LineWidth {
    int line = 0;
    int columns = 0;
  };
  std::vector<LineWidth> filledLineWidths;

  // A form asked for, and where it would go: no path when it goes beside a
  // display file that has no place.
  struct Form {
    settings::FormKind kind = settings::FormKind::Ansi;
    std::string path;
    std::string directory;
    bool placed = false;
    bool directoryThere = false;
  };
  std::vector<Form> forms;
  // The log asked for (--log=FILE), where a run adds its line, and whether
  // its directory is there; none without one, or where it has no place.
  struct Log {
    std::string path;
    std::string directory;
    bool directoryThere = false;
  };
  std::optional<Log> log;

  // Where and why the run would fail; when a form's place was refused, the
  // line that says why.
  std::optional<steps::StepFailure> failure;
  std::string refusal;
  // The host path of the form whose writing would fail.
  std::string formFailurePath;
};

// Runs the steps as a run would (the same names, look-ups, conversions and
// memory for texts) through a file system that writes and creates nothing,
// and gathers what they found. Never throws but for want of memory.
CheckFacts gatherCheckFacts(steps::Host& host, const settings::RunSettings& settings,
                            const settings::CommandLine& line);

}  // namespace kestrl::dry_run
