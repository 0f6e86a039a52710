#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/command_line.h"

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::steps {

struct StepResults;

// Writes each form of `forms` to its path in `paths` (all placed) through
// `files`, whole and put in place before the next one begins, made from what
// the steps found (`results`) with counts from 1 to hideBelow - 1 hidden.
// `beginForm` is called with each form's kind before it is made. The first
// failure (a RunError of the file facility or of the texts) ends it.
void writeFurtherForms(files::FileFacility& files, const std::vector<settings::FormRequest>& forms,
                       const std::vector<std::optional<std::string>>& paths,
                       const StepResults& results, int hideBelow,
                       const std::function<void(settings::FormKind)>& beginForm);

}  // namespace kestrl::steps
