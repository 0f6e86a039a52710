/*
 * Takes a run from its configuration to the written display screen, gathering what the steps find
 * in one StepResults. Later steps read what earlier ones left there: the scan needs the
 * configuration's directory and the run date, the screen needs the texts and the scan's figures.
 * The first RunError or lack of memory skips the remaining steps; runSteps turns it into
 * results.failure and closes the files.
 */
#include "steps/run_steps.h"

#include <new>

#include "host/identity.h"
#include "settings/run_settings.h"
#include "stats/run_date.h"
#include "steps/further_forms.h"
#include "template/display_screen.h"
#include "text/date_text.h"
#include "text/text.h"

namespace kestrl::steps {

host::RunsAs takeOnBoardOwner(Host& host) {
  if (host.identity == nullptr) return {};
  auto taken = host.identity->takeOnBoardOwner();
  if (!taken.ok()) throw RunError(ErrorNumber::PermissionDenied, taken.error.text);
  return std::move(taken.value);
}

templates::ScreenFacts screenFactsOf(const StepResults& results, int hideBelow) {
  // Needs config and scan to be filled, since both are dereferenced here. The facts refer to the
  // configuration's texts and view results.runDate, so `results` must outlive them.
  const ConfigLines& config = *results.config;
  return {{config.screenBase, config.heading, config.footer, config.title},
          results.buckets.counters(),
          hideBelow,
          results.runDate,
          results.scan->records,
          results.scan->leftOut,
          results.buckets.unreadableBirthDates()};
}

StepOptions stepOptionsOf(const settings::CommandLine& line,
                          const settings::RunSettings& settings) {
  StepOptions options;
  options.hideBelow = line.hideBelow;
  options.leftOut = line.leaveOut;
  options.users = settings.users;
  options.leftOutNames = line.leaveOutNames;
  options.leftOutLevel = line.leaveOutLevel;
  options.forms = line.forms;
  // Only the address is kept, so `settings` must outlive the options.
  options.driveSettings = &settings;
  options.log = line.log;
  options.design.templateFile = line.templateFile;
  options.design.templateKind = line.templateKind;
  options.design.labelsFile = line.labelsFile;
  options.design.codePage = line.codePage;
  options.design.transliterate = line.transliterate;
  if (line.groups) options.design.groups = *line.groups;
  return options;
}

namespace {

// The steps up to the first failure; `step` follows them.
void stepsInOrder(files::FileFacility& files, Host& host, StepHooks& hooks,
                  const StepOptions& options, StepResults& results, Step& step) {
  auto begin = [&](Step next) {
    // Set before the hook runs, so that what beginStep throws is charged to the new step and not
    // to the one before.
    step = next;
    hooks.beginStep(next);
  };

  begin(Step::ReadConfiguration);
  // Before anything of the board is read: from here on, every file is
  // reached with the board's owner's rights.
  results.runsAs = takeOnBoardOwner(host);
  hooks.ownerTakenOn(results.runsAs);
  if (options.driveSettings != nullptr) {
    const settings::RunSettings& driveSettings = *options.driveSettings;
    // mountHome needs results.runsAs, so the owner is taken on first; the drives must be set
    // before readConfiguration goes through `files`.
    files.setDrives(results.drives
                        .emplace(settings::readDrives(
                            driveSettings, settings::mountHome(driveSettings, results.runsAs),
                            files, host.fileSystem))
                        .map);
  }
  const ConfigLines& config = results.config.emplace(readConfiguration(files));
  // Taken at once, because lastName() follows the files and a later step's file replaces it.
  results.boardFiles.configuration = files.lastName().hostPath;
  hooks.resolved(Step::ReadConfiguration, files.lastName());

  begin(Step::ReadDesign);
  const ScreenDesignRead& design = results.design.emplace(
      readScreenDesign(files, host.fileSystem, options.design, results.designRefusal));
  // With neither file given, this step opens nothing and lastName() would still be the
  // configuration's.
  if (!options.design.templateFile.empty() || !options.design.labelsFile.empty()) {
    hooks.resolved(Step::ReadDesign, files.lastName());
  }

  // The buckets need their groups and the run date before the scan counts into them.
  results.buckets.reset();
  results.buckets.useGroups(design.groups);
  begin(Step::TakeRunDate);
  // The date text lives only as long as the cutting, as in the run alone.
  const stats::RunDate runDate = [&] {
    const text::Text date = text::dateText(host.clock);
    results.runDate = date.bytes();
    return stats::runDateFrom(date);
  }();
  results.buckets.takeRunDate(runDate);

  begin(Step::ScanUserFile);
  if (options.users.kind == user_bases::Kind::Default) {
    results.scan = scanUserFile(files, config.userDir, results.buckets, options.leftOut,
                                hooks.betweenRecords());
  } else {
    const user_readers::UserBaseScan& read = results.userBase.emplace(user_readers::scanUserBase(
        files, host.database, options.users, config.userDir, results.runDate, results.buckets,
        {options.leftOut, options.leftOutNames, options.leftOutLevel}, hooks.betweenRecords()));
    // Brought to the form the default scan gives, so that screenFactsOf reads results.scan alike
    // for either branch.
    results.scan = stats::UserFileScan{read.length, read.records, read.leftOut};
  }
  results.boardFiles.userFile = files.lastName().hostPath;
  hooks.resolved(Step::ScanUserFile, files.lastName());

  begin(Step::ProgressName);
  hooks.progressName(join(config.screenBase, ".BBS"));

  begin(Step::WriteDisplayScreen);
  const bool furtherForms = !options.forms.empty();
  // Placed before the display file is opened for writing, so that a clash ends the steps first. A
  // log alone needs placing too, though no form is then written afterwards.
  if (furtherForms || !options.log.empty()) {
    placeFurtherForms(files, host.fileSystem, join(config.screenBase, ".BBS"), options, results,
                      hooks);
  }
  templates::writeDisplayScreen(files, screenFactsOf(results, options.hideBelow), design.design());
  hooks.resolved(Step::WriteDisplayScreen, files.lastName());

  if (furtherForms) {
    begin(Step::WriteFurtherForms);
    writeFurtherForms(files, options, results, hooks);
  }

  begin(Step::CloseAll);
  files.closeAll();
}

}  // namespace

StepResults runSteps(files::FileFacility& files, Host& host, StepHooks& hooks,
                     const StepOptions& options) {
  StepResults results;
  Step step = Step::ReadConfiguration;
  try {
    try {
      stepsInOrder(files, host, hooks, options, results, step);
    } catch (const std::bad_alloc&) {
      // Thrown inside the outer try, so that running out of memory reaches the same handler as a
      // RunError from a step.
      throw RunError(ErrorNumber::OutOfMemory);
    }
  } catch (const RunError& error) {
    hooks.resolved(step, files.lastName());
    hooks.failed(step, error);
    // Recorded before the files are closed: a second failure in closing reaches the hooks but
    // leaves this one as the result.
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
