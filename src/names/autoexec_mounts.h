#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace kestrl::names {

// What the [autoexec] lines of a DOS emulator's configuration files (read
// in the emulator's order) leave each drive letter standing for.
struct AutoexecMounts {
  enum class State {
    Free,       // not mounted
    Directory,  // a host directory, `directory`
    Other,      // mounted on what no host path leads into (a disk image, a CD-ROM)
    Unknown,    // a mount line that kestrl cannot follow: it may or may not have worked
  };
  struct Letter {
    State state = State::Free;
    std::string directory;  // Directory: the host directory as the line gives it
    std::string file;       // the file and line that mounted it
    int line = 0;
  };
  // A line that leaves a letter unset, or whose mount the emulator refuses.
  struct Note {
    std::string file;
    int line = 0;
    std::string text;   // the line as it stands, without its line end
    std::string words;  // why: "a relative path, …"
  };
  std::array<Letter, 26> letters;  // by letter, A to Z
  std::vector<Note> notes;
  // An "exit" line was met: the emulator runs none of the lines after it.
  bool ended = false;
};

// Follows the [autoexec] sections of one configuration file, `bytes`, named
// `file` in the notes, as the emulator runs them after those of the files
// before it (whose outcome `mounts` holds): "mount X PATH" sets a free
// letter (the keyword in any case, after an optional "@"; PATH quoted or
// not, "~" the home directory `home`); "mount -u X" frees it; a letter
// mounted already is not mounted again. A relative path (the emulator takes
// it from its own working directory), a variable, an option kestrl does not
// know, and "~" without a home leave the letter Unknown; "imgmount" and a
// floppy, CD-ROM or ISO mount leave it Other; a path that `isDirectory`
// denies is refused as the emulator refuses it. Each of these is a note.
// Other sections, comment lines ("#") and other commands are passed over;
// lines end in LF or CR LF. Pure: it reads no host.
void followAutoexec(std::string_view bytes, const std::string& file, const std::string& home,
                    host::PathStyle style,
                    const std::function<bool(const std::string&)>& isDirectory,
                    AutoexecMounts& mounts);

}  // namespace kestrl::names
