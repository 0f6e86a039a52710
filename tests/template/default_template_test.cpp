/*
 * Compares the built-in default template with the shipped DEFAULT.BBS byte for byte, then checks
 * how it parses.
 */
#include "template/default_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "template/template_art.h"

namespace kestrl::templates {
namespace {

TEST(DefaultTemplate, IsTheFileThatShipsAndNamesEveryGroup) {
  std::ifstream file(std::string(KESTRL_SOURCE_DIR) + "/share/templates/DEFAULT.BBS",
                     std::ios::binary);
  ASSERT_TRUE(file);
  const std::string shipped(std::istreambuf_iterator<char>(file), {});
  EXPECT_EQ(shipped, kDefaultTemplate);
  const TemplateArt& art = defaultTemplate();
  EXPECT_TRUE(art.unknown.empty());
  EXPECT_EQ(art.lines.size(), 17u);
  // lastGroup counts from 0, so the twelve group lines run from index 3 (group 1) to index 14
  // (group 12, lastGroup 11).
  for (int k = 0; k < 12; ++k) EXPECT_EQ(art.lines[static_cast<std::size_t>(3 + k)].lastGroup, k);
}

}  // namespace
}  // namespace kestrl::templates
