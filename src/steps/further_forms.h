#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/command_line.h"

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::host {
class FileSystem;
}  // namespace kestrl::host

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::steps {

class StepHooks;
struct StepOptions;
struct StepResults;

// The further forms of the screen, as one step in two halves. place(),
// before anything of the screen is written: each form of `options.forms`
// gets its host path (beside the display file `display`, or its own), and
// none may be one of the board's files (`results.boardFiles`) or another
// form's; then the log (`options.log`, if any) gets its host path, which
// may be none of those. The paths go to results.formPaths and
// results.logPath, and a clash ends the steps with RunError 2
// (SyntaxError), its line in results.formRefusal. write(), after
// the display file: each form is made from what the steps found and written
// whole, put in place before the next one begins. Before each form is
// placed or written, hooks.atForm() is told its kind. The first failure (a
// RunError of the file facility or of the texts) ends them.
void placeFurtherForms(files::FileFacility& files, host::FileSystem& fileSystem,
                       const text::Text& display, const StepOptions& options, StepResults& results,
                       StepHooks& hooks);
void writeFurtherForms(files::FileFacility& files, const StepOptions& options,
                       const StepResults& results, StepHooks& hooks);

}  // namespace kestrl::steps
