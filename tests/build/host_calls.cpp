// What the core must never call (a file, a clock, a thread, a process) nor
// include (<cerrno>, a header not by its layer path) nor name (errno). The
// core's check must refuse this folder and a library built of it.
#include "host_calls.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

int hostCalls() {
  int result = 0;
  if (std::FILE* file = std::fopen("AGES.BBS", "r")) {
    result += std::fclose(file);
  }
  std::ofstream stream("AGES.BBS");
  const std::time_t now = std::time(nullptr);
  result += std::localtime(&now)->tm_year;
  result += static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count());
  std::thread thread([] {});
  thread.join();
  result += std::system("true");
  return result + errno;
}
