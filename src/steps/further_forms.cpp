/*
 * Settles where each further form and the log go, and later makes and writes those forms. The two
 * halves share `results`: the first leaves one path per form in results.formPaths and the second
 * reads them back by the same index, so it must run after the first, with the same options. The
 * hooks hear which form is in hand, so that a failure can be charged to it.
 */
#include "steps/further_forms.h"

#include "base/run_error.h"
#include "files/file_facility.h"
#include "steps/form_paths.h"
#include "steps/run_steps.h"
#include "template/screen_forms.h"

namespace kestrl::steps {

void placeFurtherForms(files::FileFacility& files, host::FileSystem& fileSystem,
                       const text::Text& display, const StepOptions& options, StepResults& results,
                       StepHooks& hooks) {
  const files::FileFacility::ResolvedName name =
      files.resolveName(display, files::FileMode::WriteLines);
  // Noted before the clash checks, which compare against results.boardFiles.
  results.boardFiles.displayFile = name.hostPath;
  if (!options.forms.empty()) {
    hooks.atForm(options.forms.front().kind);
    results.formPaths = formPaths(options.forms, &name, fileSystem);
    if (const auto clash =
            formClash(options.forms, results.formPaths, results.boardFiles, fileSystem)) {
      // The hooks were last told of the first form, but the clash may lie with a later one.
      hooks.atForm(options.forms[clash->form].kind);
      results.formRefusal = clash->line;
      throw RunError(ErrorNumber::SyntaxError);
    }
    // A failure while the log is placed belongs to the step, not to a form.
    hooks.atForm(std::nullopt);
  }
  if (options.log.empty()) return;
  results.logPath = logPath(options.log, fileSystem);
  if (auto clash = logClash(options.log, *results.logPath, results.boardFiles, options.forms,
                            results.formPaths, fileSystem)) {
    results.formRefusal = std::move(*clash);
    throw RunError(ErrorNumber::SyntaxError);
  }
}

void writeFurtherForms(files::FileFacility& files, const StepOptions& options,
                       const StepResults& results, StepHooks& hooks) {
  templates::FormFacts facts{screenFactsOf(results, options.hideBelow), settings::kProgramName,
                             settings::kVersionNumber};
  // The default scan fills no results.userBase, and these facts then stay as they began.
  if (results.userBase) {
    facts.userBase = user_bases::kindWord(results.userBase->kind);
    facts.deleted = results.userBase->deleted;
  }
  for (std::size_t i = 0; i < options.forms.size(); ++i) {
    hooks.atForm(options.forms[i].kind);
    const std::string bytes =
        templates::formBytes(options.forms[i].kind, facts, results.design->design());
    files.openHostPath(*results.formPaths[i], files::kFileNumber);
    files.writeText(files::kFileNumber, bytes, false);
    files.close(files::kFileNumber);
  }
}

}  // namespace kestrl::steps
