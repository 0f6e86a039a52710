#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "stats/age_buckets.h"
#include "stats/user_file_scan.h"
#include "steps/configuration.h"

namespace kestrl::host {
class Clock;
class Environment;
class FileSystem;
class Identity;
struct RunsAs;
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
};

// Takes on the board's owner through host.identity, if any (before anything
// of the board is read). Gives whom the run now goes as (nobody new when it
// stays as it is); throws error 70 (PermissionDenied) when a call fails.
host::RunsAs takeOnBoardOwner(Host& host);

// The steps of a run, in their order.
enum class Step {
  ReadConfiguration,   // KESTRL.CFG
  TakeRunDate,         // the date, for the ages
  ScanUserFile,        // USERS.DAT, counted in the age groups
  ProgressName,        // the display file's name, joined for the progress line
  WriteDisplayScreen,  // the .BBS display file
  WriteFurtherForms,   // the hooks' further forms of the screen, when they write any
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
  // The display file's name, joined as the progress line shows it.
  virtual void progressName(const text::Text& /*name*/) {}
  // The host name that the file of `step` resolved to: after the step that
  // opens it, and after the step that failed.
  virtual void resolved(Step /*step*/, const files::FileFacility::ResolvedName& /*name*/) {}
  // Writes further forms of the screen (each its own file, through `files`)
  // after the display file; gives false when it writes none, as by default.
  // `results` holds what the steps found, the configuration and the scan
  // among it; the display file is the name `files` opened last.
  virtual bool wantsFurtherForms() const { return false; }
  // When it writes further forms: called at the start of the display
  // screen's step, before anything is written, with the display file's name
  // `display` (".BBS" joined), which `files` may resolve.
  virtual void placeFurtherForms(files::FileFacility& /*files*/, const text::Text& /*display*/) {}
  virtual void writeFurtherForms(files::FileFacility& /*files*/, const StepResults& /*results*/) {}
  // The steps failed in `step`: called once for the failure that ended them,
  // before the files are closed, and again (step CloseAll) when closing the
  // files after it fails too. Not a step: what it throws ends the steps.
  virtual void failed(Step /*step*/, const RunError& /*error*/) {}
};

// What the steps ended in.
struct StepFailure {
  Step step;
  ErrorNumber number;
  std::string hostText;  // the host's words for it, when it came from the host
};

// What the steps found, as far as they came.
struct StepResults {
  std::optional<steps::ConfigLines> config;  // from ReadConfiguration on
  stats::AgeBuckets buckets;                 // reset, then counted by ScanUserFile
  std::optional<stats::UserFileScan> scan;   // from ScanUserFile on
  std::string runDate;                       // from TakeRunDate on: "mm-dd-yyyy"
  std::optional<StepFailure> failure;        // none when every step succeeded
};

// Runs the steps through `files` and `hooks`: reads the configuration, takes
// the run date from `clock`, scans the user file into the age groups, joins
// the progress name, writes the display screen (and the hooks' further
// forms) and closes every file. The first failure (RunError, or no memory:
// error 7) ends them; every file is then closed as after a failure. Gives
// what they found; throws only what failed() throws, or running out of
// memory in failed() or while closing after a failure.
// With `hideBelow` (2 to 100), the display screen shows a count from 1 to
// hideBelow - 1 as "<K". `readDrives`, when given, is called first in
// ReadConfiguration (what it throws is that step's failure) and gives the
// drive letters that `files` takes for the run. The records `leftOut` names
// are not counted.
StepResults runSteps(files::FileFacility& files, host::Clock& clock, StepHooks& hooks,
                     int hideBelow = 0,
                     const std::function<files::DriveMap(files::FileFacility&)>& readDrives = {},
                     const stats::RecordList& leftOut = {});

}  // namespace kestrl::steps
