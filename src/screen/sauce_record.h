#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrl::screen {

// What a SAUCE record tells of a file of ANSI text.
struct SauceFields {
  std::string_view title;  // cut to 35 bytes, padded with blanks
  std::string_view date;   // "CCYYMMDD"
  std::uint32_t fileSize;  // the file's bytes before the end-of-file byte
  std::uint16_t rows;      // its rows of 80 columns
  bool brightBackgrounds;  // the iCE flag: SGR 5 means a bright background
};

// The 128-byte SAUCE record (version 00) of ANSI text: data type 1 and file
// type 1 (character, ANSI), width 80, the rows, the iCE and 8-pixel font
// flags, font "IBM VGA"; author and group blank, no comments.
std::string sauceRecord(const SauceFields& fields);

}  // namespace kestrl::screen
