#include "linux_terminal/linux_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "base/scope_guard.h"
#include "linux/linux_errors.h"
#include "linux/linux_signals.h"
#include "linux/write_all.h"
#include "linux_terminal/key_sequence.h"
#include "linux_terminal/terminfo_colours.h"

namespace kestrl::linux {

namespace {

// The interrupt keys and the signals of a closed pipe or a file size limit
// do not stop the run: they are ignored while it lasts.
constexpr int kShieldedSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGXFSZ};
struct sigaction shieldedBefore[std::size(kShieldedSignals)];

// How long the rest of a key's bytes may take to arrive, in tenths of a
// second: they come together, far faster than anyone types.
constexpr cc_t kRestOfKeyTimeout = 1;

// One byte from the standard input; false at its end, on an error, or when
// the terminal's read timeout passes.
bool readByte(unsigned char& byte) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// A resize is noted for resized(), and wakes the key wait.
volatile std::sig_atomic_t resizeSeen = 0;
void onResize(int) { resizeSeen = 1; }

timespec monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

// How long is left until `deadline`; false when nothing is.
bool timeLeft(const timespec& deadline, timespec& left) {
  const timespec now = monotonicNow();
  left.tv_sec = deadline.tv_sec - now.tv_sec;
  left.tv_nsec = deadline.tv_nsec - now.tv_nsec;
  if (left.tv_nsec < 0) {
    left.tv_nsec += 1'000'000'000;
    --left.tv_sec;
  }
  return left.tv_sec > 0 || (left.tv_sec == 0 && left.tv_nsec > 0);
}

// systemd names the journal's stream of a service's output in
// JOURNAL_STREAM ("device:inode"); the standard error is that stream when
// its descriptor leads to the same file.
bool standardErrorIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  char* end = nullptr;
  const unsigned long long device = std::strtoull(stream, &end, 10);
  if (end == stream || *end != ':') return false;
  const char* inodeText = end + 1;
  const unsigned long long inode = std::strtoull(inodeText, &end, 10);
  if (end == inodeText || *end != '\0') return false;
  struct stat status {};
  return ::fstat(STDERR_FILENO, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// The journal's priority of a line (sd-daemon's "<4>", warning) for what
// kestrl says on the standard error: a failure or a mistake.
constexpr std::string_view kWarningPriority = "<4>";

}  // namespace

LinuxTerminal::LinuxTerminal(AfterRun afterRun)
    : afterRun_(afterRun),
      stdinIsTerminal_(::isatty(STDIN_FILENO) == 1),
      stdoutIsTerminal_(::isatty(STDOUT_FILENO) == 1),
      stderrIsJournal_(standardErrorIsJournal()) {}

LinuxTerminal::~LinuxTerminal() {
  if (running_) endRun();
}

bool LinuxTerminal::termShowsColours(std::string_view term) {
  return showsColours(term, terminfoDirectories(std::getenv("TERMINFO"), std::getenv("HOME"),
                                                std::getenv("TERMINFO_DIRS")));
}

bool LinuxTerminal::speaksUtf8() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  }
  // A locale that is named but not installed: its name tells what the
  // terminal shows ("de_DE.UTF-8", "C.utf8").
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name == nullptr || *name == '\0') continue;
    std::string lower;
    for (const char* c = name; *c != '\0'; ++c) {
      lower += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  return false;
}

void LinuxTerminal::writeOut(std::string_view bytes) {
  if (!writeAll(STDOUT_FILENO, bytes) && !outputFailure_.failed()) outputFailure_ = lastHostError();
}

host::HostError LinuxTerminal::outputFailure() { return outputFailure_; }

void LinuxTerminal::writeError(std::string_view bytes) {
  if (bytes.empty()) return;
  if (stderrIsJournal_ && errorLineStart_) writeAll(STDERR_FILENO, kWarningPriority);
  writeAll(STDERR_FILENO, bytes);
  errorLineStart_ = bytes.back() == '\n';
}

void LinuxTerminal::writeControllingTerminal(std::string_view bytes) {
  const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  writeAll(tty, bytes);
  ::close(tty);
}

void LinuxTerminal::beginRun(std::string_view restoreBytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kShieldedSignals); ++i) {
    ::sigaction(kShieldedSignals[i], &ignore, &shieldedBefore[i]);
  }

  // Neither the interrupt keys nor typed keys reach the screen during the run.
  haveModes_ = stdinIsTerminal_ && ::tcgetattr(STDIN_FILENO, &modes_) == 0;
  setTerminalUndo(haveModes_ ? &modes_ : nullptr, restoreBytes);
  if (haveModes_) {
    termios quiet = modes_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ISIG | ECHO | ECHONL);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    setRunModes(&quiet);
  }
  catchFatalSignals();
  // A screen follows its terminal's size: the signal's handler notes a
  // resize (a handler of its own, so that the signal is not discarded where
  // it was ignored) and restarts what it cuts into.
  resizeSeen = 0;
  watchingResizes_ = false;
  if (stdoutIsTerminal_) {
    struct sigaction wake {};
    wake.sa_handler = onResize;
    wake.sa_flags = SA_RESTART;
    sigemptyset(&wake.sa_mask);
    watchingResizes_ = ::sigaction(SIGWINCH, &wake, &resizeBefore_) == 0;
  }
  running_ = true;
}

host::TerminalSize LinuxTerminal::size() {
  winsize window{};
  if (!stdoutIsTerminal_ || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) return {};
  return {window.ws_row, window.ws_col};
}

bool LinuxTerminal::resized() {
  if (resizeSeen == 0) return false;
  resizeSeen = 0;
  return true;
}

void LinuxTerminal::endRun() {
  if (!running_) return;
  running_ = false;
  // A process that ends with the run keeps the dispositions: they would be
  // set back in the instant before it ends, for nothing.
  const bool putBack = afterRun_ == AfterRun::ProcessGoesOn;
  releaseFatalSignals(putBack);
  setTerminalUndo(nullptr, "");
  // TCSANOW: keys typed during the run stay for the shell.
  if (haveModes_) ::tcsetattr(STDIN_FILENO, TCSANOW, &modes_);
  haveModes_ = false;
  if (!putBack) return;
  if (watchingResizes_) ::sigaction(SIGWINCH, &resizeBefore_, nullptr);
  watchingResizes_ = false;
  for (std::size_t i = 0; i < std::size(kShieldedSignals); ++i) {
    ::sigaction(kShieldedSignals[i], &shieldedBefore[i], nullptr);
  }
}

void LinuxTerminal::waitForKey(const std::function<void()>& onResize) {
  // The resize signal is let in only while ppoll waits, so that one that
  // comes after the flag was looked at still wakes the wait; a resize
  // while the key's bytes are read is drawn after the wait.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  sigset_t outside;
  ::sigprocmask(SIG_BLOCK, &resize, &outside);
  sigset_t waiting = outside;
  sigdelset(&waiting, SIGWINCH);
  termios current{};
  const bool haveModes = ::tcgetattr(STDIN_FILENO, &current) == 0;
  bool modesChanged = false;
  const ScopeGuard putBack([&] {
    if (modesChanged) {
      ::tcsetattr(STDIN_FILENO, TCSANOW, &current);
      if (running_) setRunModes(&current);
    }
    ::sigprocmask(SIG_SETMASK, &outside, nullptr);
  });
  auto keepUp = [&] {
    if (resizeSeen != 0) onResize();
  };

  keepUp();
  const timespec pauseEnd = [] {
    timespec end = monotonicNow();
    end.tv_sec += kKeyWaitPauseMilliseconds / 1000;
    end.tv_nsec += (kKeyWaitPauseMilliseconds % 1000) * 1'000'000;
    if (end.tv_nsec >= 1'000'000'000) {
      end.tv_nsec -= 1'000'000'000;
      ++end.tv_sec;
    }
    return end;
  }();
  for (timespec left{}; timeLeft(pauseEnd, left);) {
    ::ppoll(nullptr, 0, &left, &waiting);
    keepUp();
  }

  termios oneKey = current;
  if (haveModes) {
    oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    oneKey.c_cc[VMIN] = 1;
    oneKey.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
    modesChanged = true;
    if (running_) setRunModes(&oneKey);
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);

  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (::ppoll(&input, 1, nullptr, &waiting) < 0 && errno == EINTR) keepUp();

  // The whole key: the rest of an escape sequence or of a UTF-8 letter is
  // read too, so that none of it is left for the shell.
  KeySequence key;
  unsigned char byte = 0;
  bool more = readByte(byte) && key.add(byte);
  if (more && haveModes) {
    oneKey.c_cc[VMIN] = 0;
    oneKey.c_cc[VTIME] = kRestOfKeyTimeout;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
    while (more && readByte(byte)) more = key.add(byte);
  }
}

}  // namespace kestrl::linux
