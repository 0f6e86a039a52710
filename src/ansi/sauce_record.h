#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrl::ansi {

// The font of code page 437, the default.
inline constexpr std::string_view kVgaFont = "IBM VGA";

// What a SAUCE record tells of a file of ANSI text.
struct SauceFields {
  std::string_view title;            // cut to 35 bytes, padded with blanks
  std::string_view date;             // "CCYYMMDD"
  std::uint32_t fileSize;            // the file's bytes before the end-of-file byte
  std::uint16_t rows;                // its rows of 80 columns
  bool brightBackgrounds;            // the iCE flag: SGR 5 means a bright background
  std::string_view font = kVgaFont;  // the code page's: "IBM VGA 850"
};

// The 128-byte SAUCE record (version 00) of ANSI text: data type 1 and file
// type 1 (character, ANSI), width 80, the rows, the iCE and 8-pixel font
// flags, the font; author and group blank, no comments.
std::string sauceRecord(const SauceFields& fields);

// A SAUCE part as a template had it (byte 26, comments, the record) with
// the file's size set to `fileSize` and, unless `font` is empty, its font
// to `font`; anything too short to be a record is given back as it is.
std::string updatedSauce(std::string_view sauce, std::uint32_t fileSize, std::string_view font);

}  // namespace kestrl::ansi
