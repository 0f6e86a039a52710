// Runs a command with its standard output on /dev/null and prints its wall
// time and CPU time (user and system) in nanoseconds, and its peak resident
// set size in KiB, from wait4.
//
//   run_time COMMAND [ARGS...]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 1;
  }
  const auto wall = std::chrono::steady_clock::now() - start;
  auto nanoseconds = [](const timeval& t) {
    return t.tv_sec * 1'000'000'000LL + t.tv_usec * 1000LL;
  };
  std::printf("%lld %lld %ld\n", static_cast<long long>(std::chrono::nanoseconds(wall).count()),
              nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime), usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
