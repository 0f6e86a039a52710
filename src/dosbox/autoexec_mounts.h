#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace kestrl::dosbox {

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

// What "~" stands for in a mount line: the home directory of the user the
// run goes as; when none is known, why ("HOME is not set").
struct MountHome {
  std::string directory;
  std::string whyNone;
};

// Follows the [autoexec] sections of DOSBox's configuration files, read in
// DOSBox's order a piece at a time, as DOSBox 0.74 runs them (which lines
// those are: dosbox/autoexec_lines.h): "mount X PATH" sets a free letter
// (the keyword in any case, after an optional "@"; PATH quoted or not, "~"
// the home directory); "mount -u X" frees it; a letter mounted already is
// not mounted again; "exit" ends them. A relative path (DOSBox takes it from
// its own working directory), a variable, an option kestrl does not know,
// and "~" without a home leave the letter Unknown; "imgmount" and a floppy,
// CD-ROM or ISO mount leave it Other; a path that `isDirectory` denies is
// refused as DOSBox refuses it; a directory of 240 bytes or more with its
// final separator ends DOSBox there (its drive's description overflows its
// 256 bytes). Each of these is a note. When the [autoexec] lines overflow
// AUTOEXEC.BAT, DOSBox runs none of them: every letter is Free, with one
// note at the line where they went past its room. Other commands are passed
// over. Pure: it reads no host.
class AutoexecReader {
 public:
  AutoexecReader(MountHome home, host::PathStyle style,
                 std::function<bool(const std::string&)> isDirectory);
  ~AutoexecReader();
  AutoexecReader(const AutoexecReader&) = delete;
  AutoexecReader& operator=(const AutoexecReader&) = delete;

  // Begins the next file, named `file` in the notes.
  void beginFile(std::string file);
  // Takes the next bytes of the file (pieces of any size, in order). Gives
  // false once nothing more of the files can change what they leave (the
  // lines overflowed): the rest need not be read.
  bool take(std::string_view bytes);
  // The file ended.
  void endFile();
  // What the files leave each letter standing for, after the last one.
  AutoexecMounts finish();

 private:
  class Follower;
  std::unique_ptr<Follower> follower_;
};

}  // namespace kestrl::dosbox
