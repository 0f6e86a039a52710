#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/full_name.h"
#include "user_bases/user_base_kind.h"

namespace kestrl::host {
class Environment;
class FileSystem;
class Terminal;
}  // namespace kestrl::host

namespace kestrl::settings {

// What the environment tells the run, read once at its start.
struct RunSettings {
  // KESTRL_DRIVE_C to KESTRL_DRIVE_Z: the directories the drive letters
  // stand for; relative ones are taken from the working directory.
  files::DriveMap drives;
  // The DOS emulator's configuration files, in its order: those given with
  // --dosbox-conf, else those KESTRL_DOSBOX_CONF lists (":" between them, on
  // Windows ";"). `hostPath` is absolute, a relative one taken from the
  // working directory.
  struct EmulatorFile {
    std::string given;
    std::string hostPath;
  };
  std::vector<EmulatorFile> emulatorFiles;
  // The user base: --users's, else KESTRL_USERS's (the setting of the
  // systemd unit's conf file), else the default layout; its path absolute, a
  // relative one taken from the working directory.
  user_bases::UserBaseChoice users;
  // HOME: what "~" stands for in the emulator's mount lines, when the run
  // takes on no other user; empty if unset.
  std::string home;
  // TERM is unset, "dumb" or a terminal without colours (vt100), where the
  // host goes by TERM: the terminal gets no escape sequences.

  bool dumbTerminal = false;
  // NO_COLOR is set (to anything): no colours in what is only a report.
  bool noColour = false;
  // The run's console is the plain byte stream even on a terminal: the
  // terminal is dumb, or NO_COLOR is set to something (not empty).
  bool plainConsole = false;
};

// `path` from the working directory, when it is relative; a working
// directory the host cannot tell is RunError 76 with the host's words.
std::string absoluteHostPath(const std::string& path, host::FileSystem& fileSystem);

// Reads the settings; the working directory is asked for only to place a
// relative drive directory or file, and when the host cannot tell it, that
// is RunError 76 with the host's words. `emulatorFiles`, from the command
// line, take the place of KESTRL_DOSBOX_CONF's when there are any, and
// `users`, from --users, that of KESTRL_USERS; a KESTRL_USERS that names no
// user base is RunError 2.
RunSettings readRunSettings(host::Environment& environment, host::FileSystem& fileSystem,
                            host::Terminal& terminal,
                            std::span<const std::string> emulatorFiles = {},
                            const std::optional<user_bases::UserBaseChoice>& users = {});

}  // namespace kestrl::settings
