#include "linux_terminal/linux_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

namespace kestrl::linux {
namespace {

// What a signal's disposition is now: its handler, ignored or default.
void (*dispositionOf(int signalNumber))(int) {
  struct sigaction now {};
  ::sigaction(signalNumber, nullptr, &now);
  return now.sa_handler;
}

// The standard input and output on /dev/null while it lives: the terminal
// the tests run in is never touched.
class OffTheTerminal {
 public:
  OffTheTerminal() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int i = 0; i < 2; ++i) {
      saved_[i] = ::dup(i);
      ::dup2(null, i);
    }
    ::close(null);
  }
  ~OffTheTerminal() {
    for (int i = 0; i < 2; ++i) {
      ::dup2(saved_[i], i);
      ::close(saved_[i]);
    }
  }
  OffTheTerminal(const OffTheTerminal&) = delete;
  OffTheTerminal& operator=(const OffTheTerminal&) = delete;

 private:
  int saved_[2]{};
};

// One signal the run shields, one it catches, one ignored from the start,
// which stays ignored, and the resize signal, left alone off a terminal.
TEST(LinuxTerminal, AProcessThatGoesOnGetsItsDispositionsBackOneThatEndsKeepsThem) {
  const OffTheTerminal off;
  const std::vector<int> signals = {SIGINT, SIGTERM, SIGUSR2, SIGWINCH};
  std::vector<struct sigaction> before(signals.size());
  for (std::size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], nullptr, &before[i]);
  ::signal(SIGUSR2, SIG_IGN);

  for (const auto afterRun :
       {LinuxTerminal::AfterRun::ProcessGoesOn, LinuxTerminal::AfterRun::ProcessEnds}) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGWINCH, SIG_DFL);
    LinuxTerminal terminal(afterRun);
    terminal.beginRun("");
    EXPECT_EQ(dispositionOf(SIGINT), SIG_IGN);
    EXPECT_NE(dispositionOf(SIGTERM), SIG_DFL);
    EXPECT_NE(dispositionOf(SIGTERM), SIG_IGN);
    EXPECT_EQ(dispositionOf(SIGUSR2), SIG_IGN);
    EXPECT_EQ(dispositionOf(SIGWINCH), SIG_DFL);
    EXPECT_FALSE(terminal.resized());
    terminal.endRun();
    const bool goesOn = afterRun == LinuxTerminal::AfterRun::ProcessGoesOn;
    EXPECT_EQ(dispositionOf(SIGINT) == SIG_DFL, goesOn);
    EXPECT_EQ(dispositionOf(SIGTERM) == SIG_DFL, goesOn);
    EXPECT_EQ(dispositionOf(SIGUSR2), SIG_IGN);
  }
  for (std::size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], &before[i], nullptr);
}

}  // namespace
}  // namespace kestrl::linux
