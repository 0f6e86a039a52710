#pragma once

#include <array>
#include <string>
#include <vector>

#include "dosbox/autoexec_mounts.h"
#include "files/full_name.h"

namespace kestrl::host {
class FileSystem;
struct RunsAs;
}  // namespace kestrl::host

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::settings {

struct RunSettings;

// Where a drive letter's directory came from.
struct DriveSource {
  enum class Kind { Unset, Variable, EmulatorFile };
  Kind kind = Kind::Unset;
  std::string file;  // EmulatorFile: the file as it was given, and its line
  int line = 0;
};

// The drive letters of the run, and where each came from.
struct Drives {
  files::DriveMap map;
  std::array<DriveSource, 26> sources;  // by letter, A to Z
  // The emulator's lines that leave a letter unset or are refused.
  std::vector<dosbox::AutoexecMounts::Note> notes;
};

// What "~" stands for in DOSBox's mount lines: the home of the user the run
// goes as, from that user's account when the run took on the board's owner
// (`runsAs`), else HOME.
dosbox::MountHome mountHome(const RunSettings& settings, const host::RunsAs& runsAs);

// The drive letters: the KESTRL_DRIVE_x variables, and for each letter that
// none sets the directory that DOSBox's configuration files mount (with
// `home` for "~"), read through `files` in their order, a block at a time.
// A file that cannot be read ends the run as any file does (RunError 53,
// 75 …, with its name). Directories are resolved through `fileSystem` as the
// variables' are.
Drives readDrives(const RunSettings& settings, const dosbox::MountHome& home,
                  files::FileFacility& files, host::FileSystem& fileSystem);

}  // namespace kestrl::settings
