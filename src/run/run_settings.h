#pragma once

#include "files/full_name.h"

namespace kestrl::host {
class Environment;
class FileSystem;
class Terminal;
}  // namespace kestrl::host

namespace kestrl::run {

// What the environment tells the run, read once at its start.
struct RunSettings {
  // KESTRL_DRIVE_C to KESTRL_DRIVE_Z: the directories the drive letters
  // stand for; relative ones are taken from the working directory.
  files::DriveMap drives;
  // TERM is unset or "dumb" (where the host goes by TERM): the terminal
  // takes no escape sequences.
  bool dumbTerminal = false;
  // NO_COLOR is set (to anything): no colours in what is only a report.
  bool noColour = false;
  // The run's console is the plain byte stream even on a terminal: the
  // terminal is dumb, or NO_COLOR is set to something (not empty).
  bool plainConsole = false;
};

// Reads the settings; the working directory is asked for only to place a
// relative drive directory, and when the host cannot tell it, that is
// RunError 76 with the host's words.
RunSettings readRunSettings(host::Environment& environment, host::FileSystem& fileSystem,
                            host::Terminal& terminal);

}  // namespace kestrl::run
