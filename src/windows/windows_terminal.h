#pragma once

#include <functional>
#include <string>

#include "host/terminal.h"
#include "windows/windows_api.h"

namespace kestrl::windows {

// The standard handles and the console. A console is told from the handle
// (GetConsoleMode), not from TERM; it is painted through its virtual
// terminal mode, set for the run, and text reaches it as UTF-16
// (WriteConsoleW), so that code page 437's glyphs show whatever the
// console's code page. A redirected handle gets the bytes as they are.
class WindowsTerminal final : public host::Terminal {
 public:
  WindowsTerminal();
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  bool stdinIsTerminal() override { return inputConsole_; }
  // A console that takes the painter's escape sequences (one with a virtual
  // terminal mode); one without gets the plain stream.
  bool stdoutIsTerminal() override { return outputConsole_ && outputTakesEscapes_; }
  bool speaksUtf8() override { return true; }
  bool toldByTerm() override { return false; }
  void writeOut(std::string_view bytes) override;
  void writeError(std::string_view bytes) override;
  void writeControllingTerminal(std::string_view bytes) override;
  // Ctrl-C and Ctrl-Break are taken and ignored; closing the console, logging
  // off or shutting down puts the console's modes back (and drops a screen
  // being written) before the process ends.
  void beginRun(std::string_view restoreBytes) override;
  void endRun() override;
  // GetConsoleProcessList finds this process alone on the console.
  bool consoleOfItsOwn() override;
  // Waits for one key press (an arrow or function key is one), then drops
  // what is left in the console's input, its release among it.
  void waitForKey() override;
  // The console window's size (GetConsoleScreenBufferInfo).
  host::TerminalSize size() override;
  // A thread of its own looks at the window's size ten times a second from
  // the first watch until endRun(): a console tells a resize of the window
  // only as an input event, which only the key wait reads.
  void watchResizes(std::function<void()> resized) override;
  void holdScreen() override { ::AcquireSRWLockExclusive(&screen_); }
  void releaseScreen() override { ::ReleaseSRWLockExclusive(&screen_); }

 private:
  static DWORD WINAPI watch(void* terminal);
  void stopWatching();

  SRWLOCK screen_ = SRWLOCK_INIT;  // held while the screen is drawn
  std::function<void()> resized_;  // under screen_
  HANDLE watcher_ = nullptr;
  HANDLE stopWatcher_ = nullptr;  // an event: the watcher ends

  HANDLE input_;
  HANDLE output_;
  HANDLE error_;
  bool inputConsole_ = false;
  bool outputConsole_ = false;
  bool errorConsole_ = false;
  bool outputTakesEscapes_ = false;
  bool running_ = false;
};

}  // namespace kestrl::windows
