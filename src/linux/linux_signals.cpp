#include "linux/linux_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "linux/write_all.h"

namespace kestrl::linux {

namespace {

// The signals whose default action ends the process (the real-time signals
// are added at run time), but for SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ, which
// the run ignores.
constexpr int kFatalSignals[] = {
    SIGHUP,    SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
    SIGPWR,    SIGSYS,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGABRT,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

struct Undo {
  bool haveModes = false;
  termios modes{};
  bool haveRunModes = false;
  termios runModes{};  // the run's own, put back when it is continued
  char bytes[64]{};
  std::size_t byteCount = 0;
  int temporaryDirectory = -1;
  char temporaryName[256]{};
};
Undo undo;

struct Caught {
  int signalNumber;
  struct sigaction previous;
};
std::array<Caught, 64> caught;  // the fatal signals and the real-time ones
std::size_t caughtCount = 0;
struct sigaction continueBefore {};
bool continueCaught = false;
std::terminate_handler previousTerminate = nullptr;

// A stack of its own for the handler, so that a stack overflow's SIGSEGV
// still puts the terminal back.
alignas(16) char handlerStack[64 * 1024];

void onFatalSignal(int signalNumber) {
  const int savedErrno = errno;
  undoForExit();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signalNumber, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
  errno = savedErrno;
}

// A stop from outside (SIGSTOP, then the shell's fg) leaves the modes that
// the shell set while the run was stopped: the run's own are put back, when
// the run is in the foreground again (from the background, setting them
// would stop it once more).
void onContinue(int) {
  const int savedErrno = errno;
  if (undo.haveRunModes && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &undo.runModes);
  }
  errno = savedErrno;
}

[[noreturn]] void onTerminate() {
  undoForExit();
  std::abort();
}

}  // namespace

void setTerminalUndo(const termios* modes, std::string_view bytes) {
  undo.haveModes = false;
  if (modes != nullptr) undo.modes = *modes;
  const std::size_t count = std::min(bytes.size(), sizeof undo.bytes);
  std::memcpy(undo.bytes, bytes.data(), count);
  undo.byteCount = count;
  undo.haveModes = modes != nullptr;
}

void setRunModes(const termios* modes) {
  undo.haveRunModes = false;
  if (modes != nullptr) undo.runModes = *modes;
  undo.haveRunModes = modes != nullptr;
}

void setTemporaryUndo(int directory, std::string_view name) {
  clearTemporaryUndo();
  if (name.size() >= sizeof undo.temporaryName) return;
  std::memcpy(undo.temporaryName, name.data(), name.size());
  undo.temporaryName[name.size()] = '\0';
  undo.temporaryDirectory = directory;
}

void clearTemporaryUndo() {
  undo.temporaryDirectory = -1;
  undo.temporaryName[0] = '\0';
}

void undoForExit() noexcept {
  if (undo.haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &undo.modes);
  writeAll(STDOUT_FILENO, std::string_view(undo.bytes, undo.byteCount));
  if (undo.temporaryDirectory >= 0) ::unlinkat(undo.temporaryDirectory, undo.temporaryName, 0);
}

void catchFatalSignals() {
  stack_t alternate{};
  alternate.ss_sp = handlerStack;
  alternate.ss_size = sizeof handlerStack;
  ::sigaltstack(&alternate, nullptr);

  struct sigaction fatal {};
  fatal.sa_handler = onFatalSignal;
  fatal.sa_flags = SA_ONSTACK;
  sigfillset(&fatal.sa_mask);
  // Each signal is set with one call, which gives what it was before; one
  // that was ignored from the start is ignored again (nohup works), with
  // the signals held meanwhile, so that none reaches the handler there.
  const HeldSignals held;
  auto catchOne = [&](int signalNumber) {
    struct sigaction previous {};
    if (caughtCount == caught.size() || ::sigaction(signalNumber, &fatal, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN) {
      ::sigaction(signalNumber, &previous, nullptr);
    } else {
      caught[caughtCount++] = {signalNumber, previous};
    }
  };
  for (int signalNumber : kFatalSignals) catchOne(signalNumber);
  for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) catchOne(realTime);
  struct sigaction resumed {};
  resumed.sa_handler = onContinue;
  resumed.sa_flags = SA_RESTART;
  sigfillset(&resumed.sa_mask);
  continueCaught = ::sigaction(SIGCONT, &resumed, &continueBefore) == 0;
  previousTerminate = std::set_terminate(onTerminate);
}

void releaseFatalSignals(bool putBack) {
  std::set_terminate(previousTerminate);
  setRunModes(nullptr);
  if (putBack) {
    for (std::size_t i = 0; i < caughtCount; ++i) {
      ::sigaction(caught[i].signalNumber, &caught[i].previous, nullptr);
    }
    if (continueCaught) ::sigaction(SIGCONT, &continueBefore, nullptr);
  }
  caughtCount = 0;
  continueCaught = false;
}

HeldSignals::HeldSignals() {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous_);
}

HeldSignals::~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace kestrl::linux
