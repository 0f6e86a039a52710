#include "steps/run_steps.h"

#include <new>

#include "host/identity.h"
#include "screen/display_screen.h"
#include "stats/run_date.h"
#include "text/date_text.h"
#include "text/text.h"

namespace kestrl::steps {

host::RunsAs takeOnBoardOwner(Host& host) {
  if (host.identity == nullptr) return {};
  auto taken = host.identity->takeOnBoardOwner();
  if (!taken.ok()) throw RunError(ErrorNumber::PermissionDenied, taken.error.text);
  return std::move(taken.value);
}

namespace {

// The steps up to the first failure; `step` follows them.
void stepsInOrder(files::FileFacility& files, host::Clock& clock, StepHooks& hooks, int hideBelow,
                  const std::function<files::DriveMap(files::FileFacility&)>& readDrives,
                  const stats::RecordList& leftOut, StepResults& results, Step& step) {
  auto begin = [&](Step next) {
    step = next;
    hooks.beginStep(next);
  };

  begin(Step::ReadConfiguration);
  if (readDrives) files.setDrives(readDrives(files));
  const ConfigLines& config = results.config.emplace(readConfiguration(files));
  hooks.resolved(Step::ReadConfiguration, files.lastName());

  results.buckets.reset();
  begin(Step::TakeRunDate);
  // The date text lives only as long as the cutting, as in the run alone.
  const stats::RunDate runDate = [&] {
    const text::Text date = text::dateText(clock);
    results.runDate = date.bytes();
    return stats::runDateFrom(date);
  }();
  results.buckets.takeRunDate(runDate);

  begin(Step::ScanUserFile);
  results.scan = scanUserFile(files, config.userDir, results.buckets, leftOut);
  hooks.resolved(Step::ScanUserFile, files.lastName());

  begin(Step::ProgressName);
  hooks.progressName(join(config.screenBase, ".BBS"));

  begin(Step::WriteDisplayScreen);
  if (hooks.wantsFurtherForms()) hooks.placeFurtherForms(files, join(config.screenBase, ".BBS"));
  screen::writeDisplayScreen(files,
                             {config.screenBase, config.heading, config.footer, config.title},
                             results.buckets.counters(), hideBelow);
  hooks.resolved(Step::WriteDisplayScreen, files.lastName());

  if (hooks.wantsFurtherForms()) {
    begin(Step::WriteFurtherForms);
    hooks.writeFurtherForms(files, results);
  }

  begin(Step::CloseAll);
  files.closeAll();
}

}  // namespace

StepResults runSteps(files::FileFacility& files, host::Clock& clock, StepHooks& hooks,
                     int hideBelow,
                     const std::function<files::DriveMap(files::FileFacility&)>& readDrives,
                     const stats::RecordList& leftOut) {
  StepResults results;
  Step step = Step::ReadConfiguration;
  try {
    try {
      stepsInOrder(files, clock, hooks, hideBelow, readDrives, leftOut, results, step);
    } catch (const std::bad_alloc&) {
      throw RunError(ErrorNumber::OutOfMemory);
    }
  } catch (const RunError& error) {
    hooks.resolved(step, files.lastName());
    hooks.failed(step, error);
    results.failure = StepFailure{step, error.number(), std::string(error.hostText())};
    try {
      files.closeAllAfterFailure();
    } catch (const RunError& closing) {
      hooks.failed(Step::CloseAll, closing);
    }
  }
  return results;
}

}  // namespace kestrl::steps
