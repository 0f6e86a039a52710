#include "steps/further_forms.h"

#include "files/file_facility.h"
#include "screen/screen_forms.h"
#include "steps/run_steps.h"

namespace kestrl::steps {

void writeFurtherForms(files::FileFacility& files, const std::vector<settings::FormRequest>& forms,
                       const std::vector<std::optional<std::string>>& paths,
                       const StepResults& results, int hideBelow,
                       const std::function<void(settings::FormKind)>& beginForm) {
  const ConfigLines& config = *results.config;
  const screen::FormFacts facts{{config.screenBase, config.heading, config.footer, config.title},
                                results.buckets.counters(),
                                hideBelow,
                                results.runDate,
                                settings::kProgramName,
                                settings::kVersionNumber,
                                results.scan->records,
                                results.buckets.unreadableBirthDates(),
                                results.scan->leftOut};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    beginForm(forms[i].kind);
    const std::string bytes = screen::formBytes(forms[i].kind, facts);
    files.openHostPath(*paths[i], files::kFileNumber);
    files.writeText(files::kFileNumber, bytes, false);
    files.close(files::kFileNumber);
  }
}

}  // namespace kestrl::steps
