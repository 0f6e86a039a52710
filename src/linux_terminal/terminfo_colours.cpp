#include "linux_terminal/terminfo_colours.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "linux/descriptor.h"

namespace kestrl::linux {

namespace {

constexpr int kLegacyMagic = 0432;
constexpr int kExtendedMagic = 01036;
constexpr std::size_t kHeaderBytes = 12;
// max_colors is the fourteenth number of every terminfo entry.
constexpr std::size_t kMaxColoursIndex = 13;
// The extended format's limit on an entry; the legacy one's is 4096.
constexpr std::size_t kLargestEntry = 32768;

constexpr std::array<std::string_view, 3> kSystemDirectories = {"/etc/terminfo", "/lib/terminfo",
                                                                "/usr/share/terminfo"};

// A little-endian number of `width` bytes at `at`, sign extended.
long numberAt(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  if (width == 2) return static_cast<std::int16_t>(value);
  return static_cast<std::int32_t>(value);
}

// The bytes of the regular file at `path`, when it is one of an entry's
// size: a name may lead to a device or a pipe, which is not opened.
std::optional<std::string> entryFile(const std::string& path) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) ||
      before.st_size > static_cast<off_t>(kLargestEntry)) {
    return std::nullopt;
  }
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat opened {};
  if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
    return std::nullopt;
  }
  std::string bytes(kLargestEntry + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kLargestEntry) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// Terminals without colours whose entries a small system may lack.
constexpr std::array<std::string_view, 6> kColourless = {"vt52",  "vt100", "vt102",
                                                         "vt220", "vt320", "vt420"};

// The fewest colours the screen needs: SGR 30 to 37 and 40 to 47.
constexpr long kScreenColours = 8;

}  // namespace

std::optional<long> maxColoursOf(std::string_view entry) {
  if (entry.size() < kHeaderBytes) return std::nullopt;
  const long magic = numberAt(entry, 0, 2);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  const std::size_t width = magic == kLegacyMagic ? 2 : 4;
  const long names = numberAt(entry, 2, 2);
  const long booleans = numberAt(entry, 4, 2);
  const long numbers = numberAt(entry, 6, 2);
  if (names < 0 || booleans < 0 || numbers < 0) return std::nullopt;
  // The numbers begin on an even byte after the names and the booleans.
  std::size_t at =
      kHeaderBytes + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  at += at % 2;
  if (static_cast<std::size_t>(numbers) <= kMaxColoursIndex) {
    return at + static_cast<std::size_t>(numbers) * width <= entry.size() ? std::optional<long>(0)
                                                                          : std::nullopt;
  }
  at += kMaxColoursIndex * width;
  if (at + width > entry.size()) return std::nullopt;
  const long colours = numberAt(entry, at, width);
  return colours < 0 ? 0 : colours;
}

std::vector<std::string> terminfoDirectories(const char* terminfo, const char* home,
                                             const char* dirs) {
  std::vector<std::string> directories;
  if (terminfo != nullptr && *terminfo != '\0') directories.emplace_back(terminfo);
  if (home != nullptr && *home != '\0') directories.push_back(std::string(home) + "/.terminfo");
  if (dirs != nullptr && *dirs != '\0') {
    std::string_view rest = dirs;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view one = rest.substr(0, colon);
      if (one.empty()) {
        directories.insert(directories.end(), kSystemDirectories.begin(), kSystemDirectories.end());
      } else {
        directories.emplace_back(one);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  directories.insert(directories.end(), kSystemDirectories.begin(), kSystemDirectories.end());
  return directories;
}

std::optional<long> terminalColours(std::string_view term,
                                    const std::vector<std::string>& directories) {
  if (term.empty() || term.front() == '.' || term.find('/') != std::string_view::npos ||
      term.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term.front());
  const std::string letter(1, term.front());
  const std::string hex = {kHex[first >> 4], kHex[first & 0xF]};
  for (const std::string& directory : directories) {
    for (const std::string& sub : {letter, hex}) {
      const auto entry = entryFile(directory + "/" + sub + "/" + std::string(term));
      if (!entry) continue;
      // The first entry found is the terminal's, as the curses library
      // takes it, even when it is broken.
      return maxColoursOf(*entry);
    }
  }
  return std::nullopt;
}

bool showsColours(std::string_view term, const std::vector<std::string>& directories) {
  if (const auto colours = terminalColours(term, directories)) return *colours >= kScreenColours;
  for (const std::string_view colourless : kColourless) {
    if (term == colourless) return false;
  }
  return true;
}

}  // namespace kestrl::linux
