// Any bytes as a labels file: reading it never fails, and labels that read
// are made in every code page, with and without transliteration, without
// failing; a label that is made holds no control, "@" or "|".

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "codepages/code_pages.h"
#include "labels/group_labels.h"
#include "labels/labels_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const labels::LabelsFile file = labels::readLabelsFile(bytes);
  if (!file.mistake.empty()) return 0;
  const std::vector<int> edges = {13, 18, 65};
  const stats::AgeGroups groups = *stats::AgeGroups::fromEdges(edges);
  for (const int number : codepages::knownCodePages()) {
    for (const bool transliterate : {false, true}) {
      const labels::MadeLabels made = labels::makeLabels(
          file.words, groups, *codepages::codePageNumbered(number), transliterate);
      if (!made.mistake.empty()) continue;
      if (made.labels.groups.size() != static_cast<std::size_t>(groups.count())) __builtin_trap();
      for (const labels::GroupLabel& label : made.labels.groups) {
        for (const char c : label.screen) {
          const auto byte = static_cast<unsigned char>(c);
          if (byte < 32 || byte == 127 || c == '@' || c == '|') __builtin_trap();
        }
      }
    }
  }
  return 0;
}
