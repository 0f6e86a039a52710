#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_facility.h"
#include "run/command_line.h"

namespace kestrl::host {
class FileSystem;
}  // namespace kestrl::host

namespace kestrl::run {

// The host path of each form in `forms`, in their order: its PATH, taken
// from the working directory when relative; without one, the display file's
// directory and base name with the form's extension (/board/AGES.BBS gives
// /board/AGES.ANS), or nothing when there is no `display` or it has no name.
// The working directory is asked for once, and only when a PATH is
// relative: its failure is the RunError of the host's failure to open a
// file to be written.
std::vector<std::optional<std::string>> formPaths(const std::vector<FormRequest>& forms,
                                                  const files::FileFacility::ResolvedName* display,
                                                  host::FileSystem& fileSystem);

}  // namespace kestrl::run
