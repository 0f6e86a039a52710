#pragma once

#include <functional>
#include <string_view>

#include "host/host_failure.h"

namespace kestrl::host {

// A terminal's size in character cells; 0 where it is not known.
struct TerminalSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The process's standard streams and controlling terminal, as the run needs
// them. Output calls never fail the run: a console that cannot take its text
// (a closed pipe, a full disk) simply loses it.
class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual bool stdinIsTerminal() = 0;
  virtual bool stdoutIsTerminal() = 0;
  // True when the terminal shows UTF-8 (the locale's codeset).
  virtual bool speaksUtf8() = 0;
  // True where TERM tells what the terminal takes (unset or "dumb": no
  // escape sequences); false where the host knows it from the standard
  // output itself, a console that takes them whenever stdoutIsTerminal().
  virtual bool toldByTerm() { return true; }
  // Where TERM tells: whether the terminal `term` names shows colours, as
  // far as the host knows it; true when it cannot tell.
  virtual bool termShowsColours(std::string_view /*term*/) { return true; }
  // Writes bytes to the standard output.
  virtual void writeOut(std::string_view bytes) = 0;
  // Why bytes given to writeOut were lost (a full disk, a closed pipe), if
  // any were: what only prints (--check, --help) must not end well then.
  virtual HostError outputFailure() { return {}; }
  // Writes bytes to the standard error.
  virtual void writeError(std::string_view bytes) = 0;
  // Writes bytes to the controlling terminal when one can be opened, else
  // nowhere; used to clear the screen while the standard output is redirected.
  virtual void writeControllingTerminal(std::string_view bytes) = 0;
  // Shields the run from the interrupt keys and stops the echo of typed keys
  // until endRun(); the terminal is restored however the process ends. If a
  // signal ends the process, `restoreBytes` (cursor shown, colours reset)
  // are written to the standard output first.
  virtual void beginRun(std::string_view restoreBytes) = 0;
  // Puts the terminal modes back as they were, and the signal dispositions
  // too, unless the host was told that the process ends with the run (they
  // would be set back in its last instant for nothing).
  virtual void endRun() = 0;
  // True when the console was made for this process alone (it was started
  // from a file manager, not a command prompt) and closes when it ends.
  virtual bool consoleOfItsOwn() { return false; }
  // A short pause, then every key typed so far is discarded and one key press
  // is awaited, not echoed; all the bytes the key sends are taken. The pause
  // and the wait wake when the terminal is resized (as resized() tells it):
  // `onResize` is called, in this thread, and the wait goes on.
  virtual void waitForKey(const std::function<void()>& onResize) = 0;

  // The size of the terminal the standard output shows on, as it is now;
  // {0, 0} when it is not a terminal or does not tell.
  virtual TerminalSize size() { return {}; }
  // While the run lasts (beginRun to endRun): true once after each change of
  // the terminal's size that the host has seen since the last call (it notes
  // one when it happens, with no thread of its own), so that the caller
  // draws anew for size(); a cheap call, made between the scan's records.
  // Always false where the host sees no resizes.
  virtual bool resized() { return false; }
};

}  // namespace kestrl::host
