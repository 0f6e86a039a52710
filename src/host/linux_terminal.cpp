/*
 * Silences the terminal for a run and puts it back when the run ends or a fatal signal arrives.
 * beginRun() saves signal actions and terminal modes in restoreState, which is file-wide because a
 * signal handler has no object to reach them through. endRun(), which the destructor calls if
 * needed, puts them back, while the restore bytes are sent by the handler alone. Since that state
 * is shared, two runs must not overlap.
 */
#include "host/linux_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <ctime>

namespace kestrl::host {

namespace {

// With SIGPIPE and SIGXFSZ ignored, a broken pipe or a size limit shows up as a failed write
// (EPIPE, EFBIG) instead of ending the process.
constexpr int kShieldedSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGXFSZ};
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP};

// What a termination signal must put back; read by the signal handler, so
// plain data only.
struct RestoreState {
  bool haveModes = false;
  termios modes{};
  char bytes[64]{};
  std::size_t byteCount = 0;
  struct sigaction shielded[std::size(kShieldedSignals)]{};
  struct sigaction fatal[std::size(kFatalSignals)]{};
};
RestoreState restoreState;

void writeAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t wrote = ::write(descriptor, bytes, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    bytes += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
}

// Runs inside a signal handler, so it keeps to tcsetattr and write, which POSIX allows there.
void restoreTerminal() {
  if (restoreState.haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.modes);
  writeAll(STDOUT_FILENO, restoreState.bytes, restoreState.byteCount);
}

// Puts the terminal back, then dies of the signal as if nothing had caught it.
void onFatalSignal(int signalNumber) {
  const int savedErrno = errno;
  restoreTerminal();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
  // The raised signal stays blocked while its handler runs, so this line is still reached and the
  // process dies on return.
  errno = savedErrno;
}

void sleepMilliseconds(long milliseconds) {
  // An interrupted nanosleep puts the time left into `pause`, so the loop sleeps only the rest.
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

LinuxTerminal::LinuxTerminal()
    : stdinIsTerminal_(::isatty(STDIN_FILENO) == 1),
      stdoutIsTerminal_(::isatty(STDOUT_FILENO) == 1) {}

LinuxTerminal::~LinuxTerminal() {
  if (running_) endRun();
}

bool LinuxTerminal::speaksUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

void LinuxTerminal::writeOut(std::string_view bytes) {
  writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void LinuxTerminal::writeControllingTerminal(std::string_view bytes) {
  // /dev/tty names the controlling terminal even when standard output is redirected; if there is
  // none, the open fails and the bytes are dropped.
  const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  writeAll(tty, bytes.data(), bytes.size());
  ::close(tty);
}

void LinuxTerminal::setRestoreBytes(std::string_view restoreBytes) {
  const std::size_t count = std::min(restoreBytes.size(), sizeof restoreState.bytes);
  std::memcpy(restoreState.bytes, restoreBytes.data(), count);
  restoreState.byteCount = count;
}

void LinuxTerminal::beginRun(std::string_view restoreBytes) {
  setRestoreBytes(restoreBytes);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kShieldedSignals); ++i) {
    ::sigaction(kShieldedSignals[i], &ignore, &restoreState.shielded[i]);
  }

  // Neither the interrupt keys nor typed keys reach the screen during the run.
  if (stdinIsTerminal_ && ::tcgetattr(STDIN_FILENO, &restoreState.modes) == 0) {
    restoreState.haveModes = true;
    termios quiet = restoreState.modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ISIG | ECHO | ECHONL);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }

  // Installed only after the modes and restore bytes are saved, so that the handler finds them
  // complete.
  struct sigaction fatal {};
  fatal.sa_handler = onFatalSignal;
  sigemptyset(&fatal.sa_mask);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    ::sigaction(kFatalSignals[i], &fatal, &restoreState.fatal[i]);
  }
  running_ = true;
}

void LinuxTerminal::endRun() {
  if (!running_) return;
  running_ = false;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    ::sigaction(kFatalSignals[i], &restoreState.fatal[i], nullptr);
  }
  // TCSANOW: keys typed during the run stay for the shell.
  if (restoreState.haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.modes);
  restoreState.haveModes = false;
  for (std::size_t i = 0; i < std::size(kShieldedSignals); ++i) {
    ::sigaction(kShieldedSignals[i], &restoreState.shielded[i], nullptr);
  }
}

void LinuxTerminal::waitForKey() {
  // Together with the flush below, this drops whatever was typed before or during the half second,
  // so only a later key ends the wait.
  sleepMilliseconds(500);
  termios current{};
  const bool haveModes = ::tcgetattr(STDIN_FILENO, &current) == 0;
  if (haveModes) {
    termios oneKey = current;
    oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    oneKey.c_cc[VMIN] = 1;
    oneKey.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  char key = 0;
  // End of input gives 0 and ends the wait just as a key does.
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &current);
}

}  // namespace kestrl::host
