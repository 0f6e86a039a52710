#pragma once

#include <string>

#include "files/file_facility.h"
#include "run/command_line.h"

namespace kestrl::run {

struct StepResults;

// The host path that `form` is written to: its PATH, taken from
// `workingDirectory` when relative; without one, the display file's
// (`display`, as it resolved) directory and base name with the form's
// extension: /board/AGES.BBS gives /board/AGES.ANS.
std::string formPath(const FormRequest& form, const files::FileFacility::ResolvedName& display,
                     const std::string& workingDirectory, host::PathStyle style);

// The bytes of the form `kind` of the display screen that the steps wrote
// (their configuration, counts and run date in `results`), with counts from
// 1 to hideBelow - 1 hidden. Failures are those of the texts.
std::string formBytes(FormKind kind, const StepResults& results, int hideBelow);

}  // namespace kestrl::run
