/*
 * Runs the steps of a run over a file system that writes nothing and turns what they leave into
 * one CheckFacts. gatherCheckFacts stores what is known beforehand, then passes the facts by
 * reference to a Gathering, whose hook records host names while the steps are going. Once they
 * return, run() copies their results and looks at the template, the forms and the log. The order
 * matters, since later parts read the drives, names and failure stored by earlier ones.
 */
#include "dry_run/check_facts.h"

#include "ansi/ansi_reader.h"
#include "base/run_error.h"
#include "dry_run/dry_run_file_system.h"
#include "files/host_path.h"
#include "host/file_system.h"
#include "names/path_rules.h"
#include "settings/run_settings.h"
#include "steps/form_paths.h"
#include "template/display_screen.h"
#include "template/template_art.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::dry_run {

CheckedFile fileOf(steps::Step step) {
  switch (step) {
    case steps::Step::ReadConfiguration:
    case steps::Step::ReadDesign:
    case steps::Step::TakeRunDate:
      return kConfiguration;
    case steps::Step::ScanUserFile:
      return kUserFile;
    case steps::Step::ProgressName:
    case steps::Step::WriteDisplayScreen:
    case steps::Step::WriteFurtherForms:
    case steps::Step::CloseAll:
      break;
  }
  return kDisplayFile;
}

namespace {

// Good for a single run(). dry_ is declared before files_ because files_ is built on it, and it
// must still be there when files_ is destroyed.
class Gathering : private steps::StepHooks {
 public:
  Gathering(steps::Host& host, const settings::RunSettings& settings,
            const settings::CommandLine& line, CheckFacts& facts)
      : host_(host),
        settings_(settings),
        line_(line),
        facts_(facts),
        dry_(host.fileSystem),
        files_(dry_, settings.drives) {}

  void run();

 private:
  void resolved(steps::Step step, const files::FileFacility::ResolvedName& name) override {
    // A form's path, the template's and the labels file's are no names of
    // the board's.
    if (step == steps::Step::WriteFurtherForms) {
      facts_.formFailurePath = name.hostPath;
      return;
    }
    if (step == steps::Step::ReadDesign) {
      facts_.designFailurePath = name.hostPath;
      return;
    }
    // reachedFile compares with <=, so a name for the display file marks the configuration and the
    // user file as reached too. Template and form names have returned above and do not move this
    // on.
    facts_.reached = fileOf(step);
    facts_.names[facts_.reached] = name;
    facts_.shortNames[facts_.reached] = files_.lastShortNames();
  }
  void placeForms();
  void placeLog(const steps::StepResults& steps);
  void fillTemplate(const steps::StepResults& steps);

  steps::Host& host_;
  const settings::RunSettings& settings_;
  const settings::CommandLine& line_;
  CheckFacts& facts_;
  DryRunFileSystem dry_;
  // As in the run: the pool outlives the file facility and the texts.
  text::TextPool pool_;
  text::ScopedTextPool poolScope_{pool_};
  files::FileFacility files_;
};

void Gathering::run() {
  // The further forms go through the same opening as in the run, into memory.
  steps::StepResults steps =
      steps::runSteps(files_, host_, *this, steps::stepOptionsOf(line_, settings_));
  facts_.runsAs = steps.runsAs;
  if (steps.drives) {
    // These replace the drives from the settings, and must do so before the working directory is
    // tested against them below. Without steps.drives the settings' drives stand.
    facts_.driveSources = *steps.drives;
    facts_.drives = steps.drives->map;
  }
  facts_.refusal = steps.formRefusal.empty() ? steps.designRefusal : steps.formRefusal;
  facts_.today = host_.clock.today();
  if (const auto working = host_.fileSystem.workingDirectory(); working.ok()) {
    facts_.workingDirectory = working.value;
    facts_.workingOnNoDrive =
        files::onNoDrive(working.value, facts_.drives, host_.fileSystem.pathStyle());
  }
  // The tally is kept under the path the file was opened by, so the resolved host path finds it;
  // where nothing was read, it gives zero lines.
  const DryRunFileSystem::LineTally raw = dry_.linesRead(facts_.names[kConfiguration].hostPath);
  facts_.configurationLines = raw.count;
  facts_.lineFeedsAlone = raw.lineFeedsAlone();
  if (steps.config) {
    const steps::ConfigLines& config = *steps.config;
    // Copied into strings of their own, because the facts are still used after pool_ is gone.
    facts_.config = CheckFacts::Texts{
        std::string(config.userDir.bytes()), std::string(config.screenBase.bytes()),
        std::string(config.heading.bytes()), std::string(config.footer.bytes()),
        std::string(config.title.bytes())};
  }
  // The paths are compared because wouldCreate() names the file made up last, whichever that was.
  facts_.userFileCreated =
      steps.scan && dry_.wouldCreate() && *dry_.wouldCreate() == facts_.names[kUserFile].hostPath;
  facts_.scan = steps.scan;
  facts_.buckets = steps.buckets;
  facts_.users = settings_.users;
  facts_.userBase = steps.userBase;
  facts_.hideBelow = line_.hideBelow;
  facts_.leaveOutHighest = line_.leaveOut.highest();
  facts_.screen = dry_.written();
  // Stored before placeForms, which adds a failure of its own only where the steps left none.
  facts_.failure = steps.failure;
  facts_.design = steps.design;
  if (steps.design && steps.design->art && steps.config && steps.scan) fillTemplate(steps);
  placeForms();
  placeLog(steps);
}

// Where the log's line would go: placed by the steps with the forms, or
// from the working directory when the steps did not come to that.
void Gathering::placeLog(const steps::StepResults& steps) {
  if (line_.log.empty()) return;
  CheckFacts::Log log;
  try {
    log.path = steps.logPath ? *steps.logPath : steps::logPath(line_.log, host_.fileSystem);
  } catch (const RunError&) {
    // A log path that cannot be formed leaves facts_.log empty and is not recorded as a failure.
    return;
  }
  log.directory = names::parentPath(log.path, host_.fileSystem.pathStyle());
  const auto kind = host_.fileSystem.kindOf(log.directory);
  // When the host cannot tell the kind, the directory counts as not there.
  log.directoryThere = kind.ok() && kind.value == host::PathKind::Directory;
  facts_.log = std::move(log);
}

// The sysop's template filled as the run fills it, for what filling it
// finds.
void Gathering::fillTemplate(const steps::StepResults& steps) {
  const templates::TemplateValues values = templates::templateValues(
      steps::screenFactsOf(steps, line_.hideBelow), steps.design->design());
  for (const templates::ArtLine& line : steps.design->art->lines) {
    if (!templates::keepsLine(line, values)) continue;
    const std::string filled = templates::fillLine(line, values, &facts_.fillNotes);
    if (steps.design->art->kind == templates::ArtKind::Ans) {
      // Each filled line is read by itself, so no cursor position or colour carries over from the
      // line above, and its first width is taken. A line that gives no width adds no entry, so
      // entries are matched by line number, not by index.
      const std::vector<int> widths = ansi::readAnsi(filled).lineWidths;
      if (!widths.empty()) facts_.filledLineWidths.push_back({line.number, widths.front()});
    }
  }
}

// Where each form would go, and whether its directory is there. A form
// beside the display file has a place once the display file has one.
void Gathering::placeForms() {
  const bool displayPlaced = facts_.reachedFile(kDisplayFile);
  std::vector<std::optional<std::string>> paths;
  try {
    paths = steps::formPaths(line_.forms, displayPlaced ? &facts_.names[kDisplayFile] : nullptr,
                             host_.fileSystem);
  } catch (const RunError& error) {
    if (!facts_.failure) {
      facts_.failure = steps::StepFailure{steps::Step::WriteFurtherForms, error.number(),
                                          std::string(error.hostText())};
    }
    // The throw came before paths was assigned, so it is still empty; one empty entry per form
    // keeps the indexing below in range. Three forms asked for then give three entries with placed
    // false.
    paths.resize(line_.forms.size());
  }
  const host::PathStyle style = host_.fileSystem.pathStyle();
  for (std::size_t i = 0; i < line_.forms.size(); ++i) {
    CheckFacts::Form& form = facts_.forms.emplace_back();
    form.kind = line_.forms[i].kind;
    if (!paths[i]) continue;
    form.placed = true;
    form.path = *paths[i];
    form.directory = names::parentPath(form.path, style);
    const auto kind = host_.fileSystem.kindOf(form.directory);
    form.directoryThere = kind.ok() && kind.value == host::PathKind::Directory;
  }
}

}  // namespace

CheckFacts gatherCheckFacts(steps::Host& host, const settings::RunSettings& settings,
                            const settings::CommandLine& line) {
  CheckFacts facts;
  facts.drives = settings.drives;
  facts.hostDriveLetters = host.fileSystem.pathStyle() == host::PathStyle::Windows;
  facts.hostDrives = host.fileSystem.driveLetters();
  // The Gathering is a temporary: its pool and file facility go at the end of this statement,
  // while facts lives on to be returned.
  Gathering(host, settings, line, facts).run();
  return facts;
}

}  // namespace kestrl::dry_run
