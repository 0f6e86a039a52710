#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_facility.h"
#include "settings/command_line.h"

namespace kestrl::host {
class FileSystem;
}  // namespace kestrl::host

namespace kestrl::steps {

// The host path of each form in `forms`, in their order: its PATH, taken
// from the working directory when relative; without one, the display file's
// directory and base name with the form's extension (/board/AGES.BBS gives
// /board/AGES.ANS), or nothing when there is no `display` or it has no name.
// The working directory is asked for once, and only when a PATH is
// relative: its failure is the RunError of the host's failure to open a
// file to be written.
std::vector<std::optional<std::string>> formPaths(const std::vector<settings::FormRequest>& forms,
                                                  const files::FileFacility::ResolvedName* display,
                                                  host::FileSystem& fileSystem);

// The board's own files, as their names resolved: host paths, empty for a
// file the run did not come to.
struct BoardFiles {
  std::string configuration;
  std::string userFile;
  std::string displayFile;
};

// A form whose place is that of one of the board's files or of another
// form: which form (its index), and one line that names both.
struct FormClash {
  std::size_t form = 0;
  std::string line;
};

// The first form (in `forms`, at `paths`) that would be written over one of
// `board`'s files or over an earlier form's file: the same file (device and
// number), or the same name once resolved (the directory's links followed,
// its short names spelled long), its letters of either case, where one of
// them is not there yet. None when each form has a place of its own.
std::optional<FormClash> formClash(const std::vector<settings::FormRequest>& forms,
                                   const std::vector<std::optional<std::string>>& paths,
                                   const BoardFiles& board, host::FileSystem& fileSystem);

// The log's host path: `given` (--log=FILE), taken from the working
// directory when relative, which fails as formPaths() does.
std::string logPath(const std::string& given, host::FileSystem& fileSystem);

// Whether the log (`given` on the command line, at `path`) would be written
// into one of `board`'s files or into a form's file (`forms` at
// `formPaths`), compared as formClash() compares: the one line that names
// both, or none.
std::optional<std::string> logClash(const std::string& given, const std::string& path,
                                    const BoardFiles& board,
                                    const std::vector<settings::FormRequest>& forms,
                                    const std::vector<std::optional<std::string>>& formPaths,
                                    host::FileSystem& fileSystem);

}  // namespace kestrl::steps
