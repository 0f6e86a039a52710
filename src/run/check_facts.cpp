/*
 * Runs the steps over a DryRunFileSystem and collects in a CheckFacts what they read, counted and
 * would have written. While runSteps is under way, the resolved() hook stores each name under the
 * file its step belongs to. Gathering::run then copies the results, and placeForms works out the
 * forms' places last, because it reads the names and the working directory stored before it.
 */
#include "run/check_facts.h"

#include "files/host_path.h"
#include "host/file_system.h"
#include "run/dry_run_file_system.h"
#include "run/run_settings.h"
#include "run/screen_forms.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::run {

CheckedFile fileOf(Step step) {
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
  // ProgressName and the steps after it share the display file's entry.
  return kDisplayFile;
}

namespace {

class Gathering : private StepHooks {
 public:
  Gathering(Host& host, const RunSettings& settings, CheckFacts& facts)
      : host_(host), facts_(facts), dry_(host.fileSystem), files_(dry_, settings.drives) {}

  void run(const CommandLine& line);

 private:
  void resolved(Step step, const files::FileFacility::ResolvedName& name) override {
    // The latest name wins: a second one for the same file replaces the first.
    facts_.reached = fileOf(step);
    facts_.names[facts_.reached] = name;
  }
  void placeForms(const CommandLine& line);

  Host& host_;
  CheckFacts& facts_;
  // files_ is built on dry_, and members are built in the order they are declared, so dry_ has to
  // stay above it.
  DryRunFileSystem dry_;
  // As in the run: the pool outlives the file facility and the texts.
  text::TextPool pool_;
  text::ScopedTextPool poolScope_{pool_};
  files::FileFacility files_;
};

void Gathering::run(const CommandLine& line) {
  StepResults steps = runSteps(files_, host_.clock, *this, line.hideBelow);
  facts_.today = host_.clock.today();
  if (const auto working = host_.fileSystem.workingDirectory(); working.ok()) {
    facts_.workingDirectory = working.value;
  }
  // The tally is looked up by host path, so it has to wait until the steps have resolved the
  // configuration's name.
  const DryRunFileSystem::LineTally raw = dry_.linesRead(facts_.names[kConfiguration].hostPath);
  facts_.configurationLines = raw.count;
  facts_.lineFeedsAlone = raw.lineFeedsAlone();
  if (steps.config) {
    const ConfigLines& config = *steps.config;
    // Strings of their own, since the texts must not outlive pool_, which ends with this
    // Gathering, while the facts go on to the caller.
    facts_.config = CheckFacts::Texts{
        std::string(config.userDir.bytes()), std::string(config.screenBase.bytes()),
        std::string(config.heading.bytes()), std::string(config.footer.bytes()),
        std::string(config.title.bytes())};
  }
  facts_.userFileCreated = steps.scan && dry_.wouldCreate() &&
                           *dry_.wouldCreate() == facts_.names[kUserFile].hostPath;
  facts_.scan = steps.scan;
  facts_.buckets = steps.buckets;
  facts_.hideBelow = line.hideBelow;
  facts_.screen = dry_.written();
  facts_.failure = steps.failure;
  placeForms(line);
}

// Where each form would go, and whether its directory is there. A form
// beside the display file has a place once the display file has one.
void Gathering::placeForms(const CommandLine& line) {
  const files::FileFacility::ResolvedName& display = facts_.names[kDisplayFile];
  const host::PathStyle style = host_.fileSystem.pathStyle();
  for (const FormRequest& request : line.forms) {
    CheckFacts::Form& form = facts_.forms.emplace_back();
    form.kind = request.kind;
    // A form without a PATH is named after the display file. Unplaced, it still keeps its entry,
    // so the forms stay in the order of the requests.
    if (request.path.empty() && (!facts_.reachedFile(kDisplayFile) || display.dosName.empty())) {
      continue;
    }
    form.placed = true;
    form.path = formPath(request, display, facts_.workingDirectory, style);
    form.directory = files::parentOf(form.path, style);
    const auto kind = host_.fileSystem.kindOf(form.directory);
    // A failed look counts as not there, and so does a path that is something other than a
    // directory.
    form.directoryThere = kind.ok() && kind.value == host::PathKind::Directory;
  }
}

}  // namespace

CheckFacts gatherCheckFacts(Host& host, const RunSettings& settings, const CommandLine& line) {
  CheckFacts facts;
  facts.drives = settings.drives;
  Gathering(host, settings, facts).run(line);
  return facts;
}

}  // namespace kestrl::run
