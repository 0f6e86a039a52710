#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "host/identity.h"
#include "settings/command_line.h"
#include "settings/drive_settings.h"
#include "stats/age_buckets.h"
#include "stats/user_file_scan.h"
#include "steps/configuration.h"
#include "steps/form_paths.h"
#include "steps/screen_design.h"
#include "user_readers/user_base_scan.h"

namespace kestrl::host {
class Clock;
class Database;
class Environment;
class FileSystem;
class Identity;
class Terminal;
}  // namespace kestrl::host

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::steps {

// What the run needs of the host.
struct Host {
  host::FileSystem& fileSystem;
  host::Clock& clock;
  host::Terminal& terminal;
  host::Environment& environment;
  // How a run by the superuser takes on the board's owner; none on a host
  // where a run never does.
  host::Identity* identity = nullptr;
  // The host's database library, for a user base that is a database; none
  // on a host without one.
  host::Database* database = nullptr;
};

// Takes on the board's owner through host.identity, if any (before anything
// of the board is read). Gives whom the run now goes as (nobody new when it
// stays as it is); throws error 70 (PermissionDenied) when a call fails.
host::RunsAs takeOnBoardOwner(Host& host);

// The steps of a run, in their order.
enum class Step {
  ReadConfiguration,   // KESTRL.CFG
  ReadDesign,          // the template and the labels file, when given; the groups' labels
  TakeRunDate,         // the date, for the ages
  ScanUserFile,        // USERS.DAT, counted in the age groups
  ProgressName,        // the display file's name, joined for the progress line
  WriteDisplayScreen,  // the .BBS display file (and, before it, the further forms and the log
                       // placed)
  WriteFurtherForms,   // the further forms of the screen, when any are asked for
  CloseAll,            // every file still open
};

struct StepResults;

// Where a mode (the run, --check, …) takes part in the steps. Each hook but
// failed() is called inside the steps, so what it throws (RunError, or no
// memory: error 7) is a failure of the step under way.
class StepHooks {
 public:
  virtual ~StepHooks() = default;
  // The step begins: a failure from here on is the failure of `step`.
  virtual void beginStep(Step /*step*/) {}
  // The board's owner was taken on (or there was none to take on), at the
  // start of the first step: from here on, every file is reached as
  // `runsAs` (or as the run's own user when it took on no one).
  virtual void ownerTakenOn(const host::RunsAs& /*runsAs*/) {}
  // What the scan calls between its records, if anything (none by default,
  // so that the scan costs nothing more per record); asked as it begins.
  virtual stats::BetweenRecords* betweenRecords() { return nullptr; }
  // The display file's name, joined as the progress line shows it.
  virtual void progressName(const text::Text& /*name*/) {}
  // The host name that the file of `step` resolved to: after the step that
  // opens it, and after the step that failed.
  virtual void resolved(Step /*step*/, const files::FileFacility::ResolvedName& /*name*/) {}
  // A further form is placed or written: a failure from here on is that
  // form's; with none, it is again the failure of the step under way.
  virtual void atForm(std::optional<settings::FormKind> /*form*/) {}
  // The steps failed in `step`: called once for the failure that ended them,
  // before the files are closed, and again (step CloseAll) when closing the
  // files after it fails too. Not a step: what it throws ends the steps.
  virtual void failed(Step /*step*/, const RunError& /*error*/) {}
};

// What a mode asks of the steps beyond the board's own files.
struct StepOptions {
  // From 2 to 100: the screens show a count from 1 to hideBelow - 1 as "<K".
  int hideBelow = 0;
  // The records that are not counted.
  stats::RecordList leftOut;
  // The user base (the default layout unless another kind is chosen), and
  // the users not counted by name and level in it.
  user_bases::UserBaseChoice users;
  std::vector<std::string> leftOutNames;
  std::optional<std::int64_t> leftOutLevel;
  // Further forms of the screen, each written to a file of its own after
  // the display file.
  std::vector<settings::FormRequest> forms;
  // Where the drive letters come from (KESTRL_DRIVE_x, the DOS emulator's
  // configuration files), read at the start of the first step; none: the
  // file facility keeps the drives it has.
  const settings::RunSettings* driveSettings = nullptr;
  // The log as the command line gives it (--log=FILE): placed with the
  // further forms; empty without one. The steps write nothing to it.
  std::string log;
  // How the display screen is drawn: the template, the labels, the code
  // page and the groups.
  DesignOptions design;
};

// The options that the command line and the settings give a run or a check.
StepOptions stepOptionsOf(const settings::CommandLine& line, const settings::RunSettings& settings);

// What the steps ended in.
struct StepFailure {
  Step step;
  ErrorNumber number;
  std::string hostText;  // the host's words for it, when it came from the host
};

// What the steps found, as far as they came.
struct StepResults {
  host::RunsAs runsAs;                      // whom the run goes as, from ReadConfiguration on
  std::optional<ConfigLines> config;        // from ReadConfiguration on
  std::optional<settings::Drives> drives;   // read in ReadConfiguration, when asked
  std::optional<ScreenDesignRead> design;   // from ReadDesign on
  stats::AgeBuckets buckets;                // reset, then counted by ScanUserFile
  std::optional<stats::UserFileScan> scan;  // from ScanUserFile on
  // What the reader of another board's user base found, when it read one.
  std::optional<user_readers::UserBaseScan> userBase;
  std::string runDate;  // from TakeRunDate on: "mm-dd-yyyy"
  // The board's files as they resolved, as far as the steps came.
  BoardFiles boardFiles;
  // Each further form's host path and the log's, once placed
  // (WriteDisplayScreen), and the line that refused a form's or the log's
  // place (the failure is then error 2).
  std::vector<std::optional<std::string>> formPaths;
  std::optional<std::string> logPath;
  std::string formRefusal;
  // The line that refused the labels or the template (ReadDesign; the
  // failure is then error 2).
  std::string designRefusal;
  std::optional<StepFailure> failure;  // none when every step succeeded
};

// What the screen of the steps' results shows, every form of it: the
// configuration's texts, the counts (hidden below `hideBelow`), the date and
// the records. Only for results that came past ScanUserFile.
templates::ScreenFacts screenFactsOf(const StepResults& results, int hideBelow);

// Runs the steps through `files` and `hooks`: takes on the board's owner
// (takeOnBoardOwner, at the start of the first step), reads the drive
// letters and the configuration, the template and the labels, takes the
// run date from host.clock, scans the user file into the age groups, joins
// the progress name, places the further forms, writes the display screen
// and then the further forms, and closes every file. Form paths and drive
// directories are looked at through host.fileSystem. The first failure
// (RunError, or no memory: error 7) ends them; every file is then closed as
// after a failure. Gives what they found; throws only what failed() throws,
// or running out of memory in failed() or while closing after a failure.
StepResults runSteps(files::FileFacility& files, Host& host, StepHooks& hooks,
                     const StepOptions& options);

}  // namespace kestrl::steps
