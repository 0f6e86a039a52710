// Preloaded into kestrl by a test: lowers the limit on open descriptors to
// KESTRL_TEST_NOFILE once the loader is done, which a shell's ulimit cannot
// (the loader itself needs descriptors).

#include <sys/resource.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void lowerDescriptorLimit() {
  const char* limit = std::getenv("KESTRL_TEST_NOFILE");
  if (limit == nullptr) return;
  const rlim_t value = std::strtoul(limit, nullptr, 10);
  const rlimit lowered{value, value};
  setrlimit(RLIMIT_NOFILE, &lowered);
}

}  // namespace
