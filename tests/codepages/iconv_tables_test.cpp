// The code page tables against the C library's own (glibc's iconv), byte
// by byte: a Linux test, as the tables' oracle is the host's.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <string>

#include "codepages/code_pages.h"

namespace kestrl::codepages {
namespace {

// What iconv makes of one byte of code page `number`: its code point, or 0
// when it refuses the byte.
char32_t iconvOf(int number, unsigned char byte) {
  const std::string name = "CP" + std::to_string(number);
  const iconv_t converter = iconv_open("UTF-32BE", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  std::array<unsigned char, 8> out{};
  char* inAt = in;
  char* outAt = reinterpret_cast<char*>(out.data());
  std::size_t inLeft = 1;
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1) || out.size() - outLeft != 4) return 0;
  return static_cast<char32_t>(out[0] << 24 | out[1] << 16 | out[2] << 8 | out[3]);
}

TEST(CodePageTables, EachHighByteIsWhatIconvMakesOfIt) {
  for (const int number : knownCodePages()) {
    const CodePage& page = *codePageNumbered(number);
    ASSERT_NE(iconvOf(number, 'A'), 0u) << "iconv does not know CP" << number;
    for (int byte = 128; byte < 256; ++byte) {
      const char32_t expected = iconvOf(number, static_cast<unsigned char>(byte));
      EXPECT_EQ((*page.high)[static_cast<std::size_t>(byte - 128)], expected)
          << "CP" << number << " byte " << byte;
      // And back: the byte for the character is this one.
      if (expected != 0) {
        EXPECT_EQ(byteOf(page, expected), byte) << "CP" << number;
      }
    }
    for (int byte = 32; byte < 127; ++byte) {
      EXPECT_EQ(iconvOf(number, static_cast<unsigned char>(byte)), static_cast<char32_t>(byte));
    }
  }
}

}  // namespace
}  // namespace kestrl::codepages
