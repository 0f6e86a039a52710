#include "screen/sauce_record.h"

#include "screen/text_screen.h"

namespace kestrl::screen {

namespace {

constexpr std::uint8_t kCharacterData = 1;
constexpr std::uint8_t kAnsiFile = 1;
// TFlags: bit 0 asks for bright backgrounds in place of blinking; bits 1-2
// give the letter spacing, 01 for the 8-pixel font.
constexpr std::uint8_t kIceColours = 0x01;
constexpr std::uint8_t kEightPixelFont = 0x02;
constexpr std::string_view kFontName = "IBM VGA";

void field(std::string& record, std::string_view text, std::size_t width, char pad) {
  text = text.substr(0, width);
  record += text;
  record.append(width - text.size(), pad);
}

// SAUCE numbers are little-endian.
void number(std::string& record, std::uint32_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) {
    record += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

std::string sauceRecord(const SauceFields& fields) {
  std::string record = "SAUCE00";
  field(record, fields.title, 35, ' ');
  field(record, "", 20, ' ');  // author
  field(record, "", 20, ' ');  // group
  field(record, fields.date, 8, ' ');
  number(record, fields.fileSize, 4);
  number(record, kCharacterData, 1);
  number(record, kAnsiFile, 1);
  number(record, static_cast<std::uint32_t>(kColumns), 2);
  number(record, fields.rows, 2);
  number(record, 0, 2);  // TInfo3
  number(record, 0, 2);  // TInfo4
  number(record, 0, 1);  // comment lines
  number(record, (fields.brightBackgrounds ? kIceColours : 0) | kEightPixelFont, 1);
  field(record, kFontName, 22, '\0');
  return record;
}

}  // namespace kestrl::screen
