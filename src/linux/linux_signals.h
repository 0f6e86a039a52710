#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace kestrl::linux {

// What must be undone when a signal ends the process during the run: the
// terminal's modes and the bytes that put its screen back (cursor shown,
// colours reset), and a named temporary file not yet in place. Kept as plain
// data, so that the handler can undo it with async-signal-safe calls only.

// Sets the terminal's modes to put back (none when `modes` is null) and the
// bytes to write to the standard output (at most 64 are kept).
void setTerminalUndo(const termios* modes, std::string_view bytes);
// Sets the temporary file `name` in the directory open as `directory` to be
// removed; a second call replaces the first. clearTemporaryUndo forgets it.
void setTemporaryUndo(int directory, std::string_view name);
// The terminal modes of the run, which a SIGCONT (after a stop from
// outside) puts back while the fatal signals are caught; none: nothing.
void setRunModes(const termios* modes);
void clearTemporaryUndo();

// Puts the terminal back as setTerminalUndo said, and removes the temporary
// file; async-signal-safe.
void undoForExit() noexcept;

// From now until releaseFatalSignals(): every catchable signal whose default
// action ends the process, unless it was ignored when the process started
// (as under nohup), first undoes what is set above, then ends the process
// as the signal's default would, so that the exit status still tells the
// signal. std::terminate does the undoing too. Each signal is set with one
// call (and one more for one found ignored).
void catchFatalSignals();
// Ends what catchFatalSignals() began: std::terminate undoes nothing more,
// nor does a SIGCONT put the run's modes back. With `putBack`, the
// dispositions are as they were before it; without, they stay as it set
// them, for a process about to end (their handler then finds nothing to
// undo, and ends the process as the default does).
void releaseFatalSignals(bool putBack);

// Keeps the catchable signals from being delivered while it lives: for a
// few calls that must not be cut apart.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace kestrl::linux
