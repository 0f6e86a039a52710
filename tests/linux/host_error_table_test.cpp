// HACKING.md's table of how Linux errors become error numbers is the one
// that the Linux layer and the core's table give together.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/host_errors.h"
#include "linux/linux_errors.h"

namespace kestrl::linux {
namespace {

// Splits a Markdown table row at its bars and trims the blanks: "| EIO | 57 |" gives "EIO" and
// "57".
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream stream(row);
  std::string cell;
  std::getline(stream, cell, '|');  // before the first bar
  while (std::getline(stream, cell, '|')) {
    const std::size_t first = cell.find_first_not_of(' ');
    const std::size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  // Blanks after the closing bar read as one more, empty cell. Without this the row would seem a
  // column too wide.
  if (!cells.empty() && cells.back().empty()) cells.pop_back();
  return cells;
}

TEST(HostErrorTable, HackingSaysWhatTheLayersDo) {
  std::ifstream hacking(KESTRL_SOURCE_DIR "/HACKING.md");
  ASSERT_TRUE(hacking) << "HACKING.md not found";
  // The keys must match the header cells of the table exactly, because each column's step is
  // looked up by its heading; a renamed heading makes at() throw.
  const std::map<std::string, files::HostStep> steps = {
      {"opening KESTRL.CFG", files::HostStep::OpenReadLines},
      {"opening the display file", files::HostStep::OpenWriteLines},
      {"opening USERS.DAT", files::HostStep::OpenRecords},
      {"reading", files::HostStep::Read},
      {"writing, closing", files::HostStep::Write},
  };
  // The names the table uses, and an error no row names for "any other".
  const std::map<std::string, int> codes = {
      {"ENOENT", ENOENT},
      {"ENOTDIR", ENOTDIR},
      {"ELOOP", ELOOP},
      {"EACCES", EACCES},
      {"EPERM", EPERM},
      {"EISDIR", EISDIR},
      {"EROFS", EROFS},
      {"ETXTBSY", ETXTBSY},
      {"EAGAIN", EAGAIN},
      {"EMFILE", EMFILE},
      {"ENFILE", ENFILE},
      {"ENOSPC", ENOSPC},
      {"EDQUOT", EDQUOT},
      {"EFBIG", EFBIG},
      {"EIO", EIO},
      {"ENXIO", ENXIO},
      {"ENODEV", ENODEV},
      {"ENOMEDIUM", ENOMEDIUM},
      {"EMEDIUMTYPE", EMEDIUMTYPE},
      {"ENAMETOOLONG", ENAMETOOLONG},
      {"ENOMEM", ENOMEM},
      {"any other", EXDEV},
  };
  std::string line;
  // Stops at the header row or at the end of the file. The column count checked next, five steps
  // and the name column, reports a missing table.
  while (std::getline(hacking, line) && !line.starts_with("| Linux error |")) {
  }
  const std::vector<std::string> header = cellsOf(line);
  ASSERT_EQ(header.size(), steps.size() + 1) << "no table of Linux errors in HACKING.md";
  std::getline(hacking, line);  // the rule under the header
  int rows = 0;
  while (std::getline(hacking, line) && line.starts_with('|')) {
    const std::vector<std::string> cells = cellsOf(line);
    ASSERT_EQ(cells.size(), header.size()) << line;
    std::stringstream names(cells[0]);
    std::string name;
    // One row may name several errors with commas between them, and each is checked against all
    // the columns of that row.
    while (std::getline(names, name, ',')) {
      name.erase(0, name.find_first_not_of(' '));
      ASSERT_TRUE(codes.contains(name)) << "unknown error " << name;
      // Follows the program's own two stages: the Linux layer turns errno into a host failure,
      // then the core's table turns that failure and the step into the error number.
      const host::HostFailure failure = hostErrorFor(codes.at(name)).failure;
      for (std::size_t column = 1; column < cells.size(); ++column) {
        SCOPED_TRACE(name + ", " + header[column]);
        // stoi reads the leading digits and ignores the rest, so a condition in brackets is not
        // checked. A cell that does not start with a number throws and fails the test.
        const int number = std::stoi(cells[column]);  // "53 (76 if ...)" reads 53
        EXPECT_EQ(number, static_cast<int>(files::errorForHost(failure, steps.at(header[column]))));
      }
      // Counts names, not table lines: a row with three errors adds three, which makes the total
      // comparable with the size of the list.
      ++rows;
    }
  }
  EXPECT_EQ(rows, static_cast<int>(codes.size())) << "a name of the list has no row";
}

}  // namespace
}  // namespace kestrl::linux
