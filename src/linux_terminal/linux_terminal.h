#pragma once

#include <signal.h>
#include <termios.h>

#include <functional>

#include "host/terminal.h"

namespace kestrl::linux {

// The standard streams and the controlling terminal of a Linux process.
// Under systemd, what goes to the standard error is logged at warning
// priority, what goes to the standard output at the service's own.
class LinuxTerminal final : public host::Terminal {
 public:
  // What follows the run (endRun): a process that ends with it keeps the
  // signal dispositions the run set, as the last thing it does; one that
  // goes on gets them back as they were.
  enum class AfterRun { ProcessGoesOn, ProcessEnds };
  explicit LinuxTerminal(AfterRun afterRun = AfterRun::ProcessGoesOn);
  ~LinuxTerminal() override;
  LinuxTerminal(const LinuxTerminal&) = delete;
  LinuxTerminal& operator=(const LinuxTerminal&) = delete;

  bool stdinIsTerminal() override { return stdinIsTerminal_; }
  bool stdoutIsTerminal() override { return stdoutIsTerminal_; }
  bool speaksUtf8() override;
  // By the terminal's terminfo entry, where TERMINFO, HOME and
  // TERMINFO_DIRS say to look for it.
  bool termShowsColours(std::string_view term) override;
  void writeOut(std::string_view bytes) override;
  host::HostError outputFailure() override;
  void writeError(std::string_view bytes) override;
  void writeControllingTerminal(std::string_view bytes) override;
  // Each signal the run shields or catches is set with one call; SIGWINCH
  // too, when the standard output is a terminal.
  void beginRun(std::string_view restoreBytes) override;
  void endRun() override;
  // Waits in ppoll: SIGWINCH, whose handler only notes the resize, is held
  // for the rest of the wait, so that none comes between a look at the note
  // and the wait.
  void waitForKey(const std::function<void()>& onResize) override;
  // TIOCGWINSZ on the standard output.
  host::TerminalSize size() override;
  // What SIGWINCH's handler noted since the last call.
  bool resized() override;

  // waitForKey first pauses this long, then drops what was typed before: a
  // key pressed while the report was being read is not taken. The terminal
  // tests read this line to send their key after the pause.
  static constexpr long kKeyWaitPauseMilliseconds = 500;

 private:
  AfterRun afterRun_;
  bool stdinIsTerminal_;
  bool stdoutIsTerminal_;
  // The standard error is the journal's stream (under systemd): each line
  // written there gets the warning priority.
  bool stderrIsJournal_;
  bool errorLineStart_ = true;
  bool running_ = false;
  host::HostError outputFailure_;
  bool haveModes_ = false;
  termios modes_{};  // the terminal's modes before the run

  bool watchingResizes_ = false;
  struct sigaction resizeBefore_ {};
};

}  // namespace kestrl::linux
