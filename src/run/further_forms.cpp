/*
 * Writes the further forms one after another from a single set of facts. Each form's bytes are
 * complete before its file is opened, so a failure while making them leaves that file unopened.
 */
#include "run/further_forms.h"

#include "files/file_facility.h"
#include "run/run_steps.h"
#include "template/screen_forms.h"

namespace kestrl::run {

void writeFurtherForms(files::FileFacility& files, const std::vector<FormRequest>& forms,
                       const std::vector<std::optional<std::string>>& paths,
                       const StepResults& results, int hideBelow,
                       const std::function<void(FormKind)>& beginForm) {
  // The configuration and the scan must both be present in the results, and paths must hold a
  // value for each form.
  const ConfigLines& config = *results.config;
  const templates::FormFacts facts{
      {{config.screenBase, config.heading, config.footer, config.title},
       results.buckets.counters(),
       hideBelow,
       results.runDate,
       results.scan->records,
       results.scan->leftOut,
       results.buckets.unreadableBirthDates()},
      kProgramName,
      kVersionNumber};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    beginForm(forms[i].kind);
    const std::string bytes = templates::formBytes(forms[i].kind, facts);
    files.openHostPath(*paths[i], files::kFileNumber);
    files.writeText(files::kFileNumber, bytes, false);
    files.close(files::kFileNumber);
  }
}

}  // namespace kestrl::run
