#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "stats/age_buckets.h"
#include "stats/run_date.h"
#include "support/fake_host.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::testing {

// The error an operation ends the run with, or none.
inline std::optional<ErrorNumber> failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.number();
  }
  return std::nullopt;
}

// A board in memory: its own memory for texts, a fake file system whose
// working directory is /BOARD, the file facility on it, and age buckets
// reset for a run on 08-20-1993.
class BoardTest : public ::testing::Test {
 protected:
  text::TextPool pool;
  text::ScopedTextPool scope{pool};
  FakeFileSystem fs{"/BOARD"};
  files::FileFacility files{fs};
  stats::AgeBuckets buckets;

  void SetUp() override {
    buckets.reset();
    buckets.takeRunDate(stats::runDateFrom(text::Text("08-20-1993")));
  }
};

}  // namespace kestrl::testing
