// Any bytes as a line file: lines are read until the end of the data, with
// no zero byte in a line and no line longer than a text can be.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "support/fake_host.h"
#include "text/text.h"
#include "text/text_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  using namespace kestrl::text;
  using namespace kestrl::files;
  text::TextPool pool;
  text::ScopedTextPool scope(pool);
  testing::FakeFileSystem fs("/BOARD");
  fs.addFile("/BOARD/KESTRL.CFG", std::string(reinterpret_cast<const char*>(data), size));
  files::FileFacility files(fs);
  files.open(text::Text("KESTRL.CFG"), 1, files::FileMode::ReadLines);
  std::size_t kept = 0;
  for (;;) {
    try {
      const text::Text line = files.readLine(1);
      if (line.bytes().find('\0') != std::string_view::npos) __builtin_trap();
      kept += line.bytes().size();
      if (kept > size) __builtin_trap();
    } catch (const RunError& error) {
      if (error.number() != ErrorNumber::InputPastEndOfFile &&
          error.number() != ErrorNumber::IllegalFunctionCall &&
          error.number() != ErrorNumber::OutOfStringSpace) {
        __builtin_trap();
      }
      break;
    }
  }
  files.close(1);
  if (pool.used() != 0 || fs.openHandles() != 0) __builtin_trap();
  return 0;
}
