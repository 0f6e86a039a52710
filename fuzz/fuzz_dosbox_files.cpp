// Any bytes as DOSBox's configuration files and as the names of a directory
// (one a line): following the mount lines never fails, and gives the same
// whether the bytes come whole or in pieces (their sizes taken from the
// first byte); each short name made for the names is found again, at that
// name or an earlier one that has the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dosbox/autoexec_mounts.h"
#include "names/short_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as two files, whole, and then in pieces.
  const auto follow = [&](std::size_t piece) {
    dosbox::AutoexecReader reader({"/home/sysop", ""}, host::PathStyle::Posix,
                                  [](const std::string& path) { return path.size() % 2 == 0; });
    const std::size_t half = bytes.size() / 2;
    for (std::string_view file : {bytes.substr(0, half), bytes.substr(half)}) {
      reader.beginFile(file.size() % 2 == 0 ? "a.conf" : "b.conf");
      while (!file.empty()) {
        const std::size_t size = piece == 0 ? file.size() : std::min(piece, file.size());
        if (!reader.take(file.substr(0, size))) break;
        file.remove_prefix(size);
      }
      reader.endFile();
    }
    return reader.finish();
  };
  const dosbox::AutoexecMounts whole = follow(0);
  const dosbox::AutoexecMounts pieces = follow(size == 0 ? 1 : 1 + data[0] % 64);
  if (whole.ended != pieces.ended || whole.notes.size() != pieces.notes.size()) __builtin_trap();
  for (std::size_t i = 0; i < whole.letters.size(); ++i) {
    if (whole.letters[i].state != pieces.letters[i].state ||
        whole.letters[i].directory != pieces.letters[i].directory ||
        whole.letters[i].line != pieces.letters[i].line) {
      __builtin_trap();
    }
  }
  for (std::size_t i = 0; i < whole.notes.size(); ++i) {
    if (whole.notes[i].text != pieces.notes[i].text ||
        whole.notes[i].line != pieces.notes[i].line) {
      __builtin_trap();
    }
  }

  std::vector<std::string> listing;
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    listing.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  const std::vector<std::string> names = names::shortNamesOf(listing);
  // Each look-up makes the names again: the first few are enough.
  for (std::size_t i = 0; i < names.size() && i < 32; ++i) {
    if (names[i].empty()) continue;
    if (!names::looksLikeShortName(names[i])) __builtin_trap();
    const auto found = names::findShortName(listing, names[i]);
    if (!found || *found > i || names[*found] != names[i]) __builtin_trap();
  }
  return 0;
}
