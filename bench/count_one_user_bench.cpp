// The work kestrl does for each record, alone: Count one user on realistic
// birth-date fields, without the read that brings the record in.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "stats/age_buckets.h"
#include "stats/run_date.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace {

std::vector<std::array<std::byte, 9>> birthDates() {
  std::vector<std::array<std::byte, 9>> fields;
  for (int i = 0; i < 1024; ++i) {
    char text[16];
    if (i % 50 == 0) {
      std::memset(text, ' ', 9);  // a user who gave no birth date
    } else {
      std::snprintf(text, sizeof text, "%02d-%02d-%02d ", 1 + i % 12, 1 + i % 28,
                    (50 + i * 7) % 100);
    }
    std::array<std::byte, 9> field{};
    std::memcpy(field.data(), text, 9);
    fields.push_back(field);
  }
  return fields;
}

void countOneUser(benchmark::State& state) {
  kestrl::text::TextPool pool;
  kestrl::text::ScopedTextPool scope(pool);
  kestrl::stats::AgeBuckets buckets;
  buckets.reset();
  buckets.takeRunDate(kestrl::stats::runDateFrom(kestrl::text::Text("12-23-2026")));
  const auto fields = birthDates();
  std::size_t i = 0;
  for (auto _ : state) {
    buckets.countOneUser(fields[i++ % fields.size()]);
  }
  benchmark::DoNotOptimize(buckets.counter(0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(countOneUser);

}  // namespace

BENCHMARK_MAIN();
