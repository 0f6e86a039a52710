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
  // what is left in the console's input, its release among it. A change of
  // the buffer's size wakes it as an input record (ENABLE_WINDOW_INPUT,
  // set for the run); one of the window alone is seen within a tenth of a
  // second.
  void waitForKey(const std::function<void()>& onResize) override;
  // The console window's size (GetConsoleScreenBufferInfo).
  host::TerminalSize size() override;
  // Whether the window's size differs from the one seen last: looked at
  // once a tenth of a second at most, so that a call between the scan's
  // records costs a tick count.
  bool resized() override;

 private:
  static constexpr DWORD kLookEveryMilliseconds = 100;
  static constexpr DWORD kKeyWaitPauseMilliseconds = 500;
  void lookAtSize();

  host::TerminalSize seenSize_;
  bool resizePending_ = false;
  ULONGLONG nextLook_ = 0;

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
