#pragma once

namespace kestrl {

namespace host {
class Clock;
class FileSystem;
class Terminal;
}  // namespace host

// What the run needs of the host.
struct Host {
  host::FileSystem& fileSystem;
  host::Clock& clock;
  host::Terminal& terminal;
};

// The whole run: banner, configuration, scan of the user file, progress
// line, display screen. A failure ends it with the numbered report, every
// file closed, and the key wait when the console is interactive.
// Gives the exit status: 0, or the number of the error that ended the run.
int runProgram(Host& host);

}  // namespace kestrl
