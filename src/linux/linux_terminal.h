#pragma once

#include <signal.h>
#include <termios.h>

#include <functional>
#include <mutex>
#include <thread>

#include "host/terminal.h"

namespace kestrl::linux {

// The standard streams and the controlling terminal of a Linux process.
// Under systemd, what goes to the standard error is logged at warning
// priority, what goes to the standard output at the service's own.
class LinuxTerminal final : public host::Terminal {
 public:
  LinuxTerminal();
  ~LinuxTerminal() override;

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
  void beginRun(std::string_view restoreBytes) override;
  void endRun() override;
  void waitForKey() override;
  // TIOCGWINSZ on the standard output.
  host::TerminalSize size() override;
  // SIGWINCH, taken by a thread of its own from the first watch until
  // endRun(), the signal held in every other thread.
  void watchResizes(std::function<void()> resized) override;
  void holdScreen() override { screen_.lock(); }
  void releaseScreen() override { screen_.unlock(); }

  // waitForKey first pauses this long, then drops what was typed before: a
  // key pressed while the report was being read is not taken. The terminal
  // tests read this line to send their key after the pause.
  static constexpr long kKeyWaitPauseMilliseconds = 500;

 private:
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

  void stopWatching();
  std::mutex screen_;              // held while the screen is drawn
  std::function<void()> resized_;  // under screen_
  std::thread watcher_;
  bool stopWatcher_ = false;  // under screen_
  sigset_t maskBefore_{};
  struct sigaction resizeBefore_ {};
};

}  // namespace kestrl::linux
