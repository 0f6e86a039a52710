/*
 * Checks glyphOf against a character map installed on the system, so that the table is judged by
 * an independent source, and then utf8GlyphOf against fixed strings that need no such file.
 * readConsoleMap gathers the code points of each byte in a set, and it is enough for glyphOf to
 * give one member of that set.
 */
#include "screen/code_page_437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace kestrl::screen {
namespace {

// Debian's console-data lists, for each byte, the glyph and its aliases.
std::map<int, std::set<char32_t>> readConsoleMap(const char* path) {
  std::map<int, std::set<char32_t>> glyphs;
  // A missing file leaves zcat without output, hence an empty map, which makes the test skip
  // instead of fail.
  const std::string command = std::string("zcat ") + path + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return glyphs;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream words(line);
    std::string byte;
    words >> byte;
    if (byte.rfind("0x", 0) != 0) continue;
    const int value = std::stoi(byte, nullptr, 16);
    for (std::string code; words >> code;) {
      if (code.rfind("U+", 0) == 0)
        glyphs[value].insert(static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16)));
    }
  }
  ::pclose(pipe);
  return glyphs;
}

TEST(CodePage437, MatchesTheConsoleMapOfTheSystem) {
  const auto glyphs = readConsoleMap("/usr/share/consoletrans/cp437.sfm.gz");
  if (glyphs.size() < 256) GTEST_SKIP() << "console-data's cp437.sfm.gz is not installed";
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_TRUE(glyphs.at(byte).count(glyphOf(static_cast<unsigned char>(byte))))
        << "byte " << byte;
  }
  // Byte 0 is left out of the loop because it must be a blank whatever the map lists for it.
  EXPECT_EQ(glyphOf(0), U' ');
}

TEST(CodePage437, EncodesGlyphsAsUtf8) {
  EXPECT_EQ(utf8GlyphOf('A'), "A");
  EXPECT_EQ(utf8GlyphOf(0xB3), "\u2502");
  EXPECT_EQ(utf8GlyphOf(0x81), "\u00FC");
  EXPECT_EQ(utf8GlyphOf(0x01), "\u263A");
}

}  // namespace
}  // namespace kestrl::screen
