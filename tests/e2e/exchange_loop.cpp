// Swaps two names of one directory for as long as it runs, as another user
// who may write that directory could: renameat2 with RENAME_EXCHANGE, over
// and over. SIGTERM or SIGINT ends it with both names where they were, and
// it writes how many swaps it made to the standard output.
//   exchange_loop NAME OTHER

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

volatile sig_atomic_t stopped = 0;

void stop(int) { stopped = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: exchange_loop NAME OTHER\n");
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = stop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  unsigned long swaps = 0;
  while (!stopped) {
    if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
      std::fprintf(stderr, "exchange_loop: %s\n", std::strerror(errno));
      return 1;
    }
    ++swaps;
  }
  // An odd number of swaps leaves each name on the other directory.
  if (swaps % 2 != 0 && renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
    std::fprintf(stderr, "exchange_loop: %s\n", std::strerror(errno));
    return 1;
  }
  std::printf("%lu\n", swaps);
  return 0;
}
