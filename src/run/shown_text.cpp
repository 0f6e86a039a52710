#include "run/shown_text.h"

namespace kestrl::run {

// Built a piece at a time: GCC 12 warns falsely of "+" on short texts at -O3.
std::string visible(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      result.append("\\x");
      result.push_back(kHex[byte >> 4]);
      result.push_back(kHex[byte & 0xF]);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result.push_back('"');
  result.append(visible(text));
  result.push_back('"');
  return result;
}

}  // namespace kestrl::run
