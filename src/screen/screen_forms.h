#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screen/display_screen.h"

namespace kestrl::screen {

// A further form of the display screen.
enum class FormKind { Ansi, Ascii, Html, Json };

// What a form is made of: the display screen's texts and counts (counts
// from 1 to hideBelow - 1 hidden), the run's date "mm-dd-yyyy", and for the
// summary the program, its version, the user file's records and how many of
// them were left out.
struct FormFacts {
  DisplayScreenTexts texts;
  std::span<const float, kAgeGroupRows> counts;
  int hideBelow = 0;
  std::string_view runDate;
  std::string_view program;
  std::string_view version;
  std::int64_t records = 0;
  std::int64_t unreadableBirthDates = 0;
  std::int64_t leftOut = 0;
  // The kind of another board's user base that was read ("synchronet"), and
  // its deleted users; empty for the default layout.
  std::string_view userBase;
  std::int64_t deleted = 0;
};

// The bytes of the form `kind` of the display screen that `facts` make: the
// ANSI screen, the ASCII screen and the web page from the display screen's
// rows, the summary from the counts. Failures are those of the texts.
std::string formBytes(FormKind kind, const FormFacts& facts);

}  // namespace kestrl::screen
