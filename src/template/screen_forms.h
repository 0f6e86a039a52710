#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "template/display_screen.h"

namespace kestrl::templates {

// A further form of the display screen.
enum class FormKind { Ansi, Ascii, Html, Json };

// What a form is made of: what the display screen shows, and for the
// summary the program, its version, and the kind of another board's user
// base that was read ("synchronet") with its deleted users (empty for the
// default layout).
struct FormFacts {
  ScreenFacts screen;
  std::string_view program;
  std::string_view version;
  std::string_view userBase = {};
  std::int64_t deleted = 0;
};

// The bytes of the form `kind` of the display screen that `facts` and
// `design` make. From a display screen template: the ANSI screen, the ASCII
// screen and the web page from the display screen's rows. From an ANSI
// template: the ANSI screen is the template filled, its SAUCE record kept
// with the file's size (and with another code page than 437, its font) set
// anew, or one made as for a display screen where it has none; the others
// from the rows it shows. The summary from the counts. Failures are those
// of the texts.
std::string formBytes(FormKind kind, const FormFacts& facts, const ScreenDesign& design = {});

}  // namespace kestrl::templates
