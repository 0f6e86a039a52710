#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "template/template_art.h"

namespace kestrl::templates {

// What a template's fields are filled with.
struct TemplateValues {
  // The configuration's texts: the sysop's own, put in as they are
  // written, colour codes and all.
  std::string_view heading;
  std::string_view footer;
  std::string_view title;
  // kestrl's values, each as it is shown: numbers after a blank (where a
  // sign would go), a hidden count " <K".
  std::string date;
  int groups = 12;  // the run's groups: lines naming a group past them are left out
  std::array<std::string, 12> labels;  // in the code page
  std::array<std::string, 12> counts;
  // Each group's bar: its count over the largest shown count (0 to 1);
  // none for a hidden count, whose bar is blank.
  std::array<std::optional<double>, 12> shares{};
  std::string total;
  std::string records;
  std::string leftOut;
  std::string unreadable;
  std::string hidden;
};

// What filling found that the check tells.
struct FillNote {
  enum class Kind {
    // The value is longer than its field and the art after it is pushed out.
    TooLong,
    // The value would have joined the art beside it into a board code: a
    // blank sets it apart.
    SetApart,
  };
  Kind kind = Kind::TooLong;
  int line = 0;
  std::string written;  // the code
  std::string value;    // the value's bytes
  int width = 0;
};

// Whether `line` is in the filled screen: it names no group past the run's.
bool keepsLine(const ArtLine& line, const TemplateValues& values);

// The bytes of `line` filled, its ending included. Each field holds its
// value aligned in its width (a centred value's odd blank goes to the even
// side, as the title has always been centred), the blanks before the
// colour codes written right before the code; a value longer than its
// field is written whole. A field that ends its line gets no blanks after
// its value. kestrl's values hold no byte that begins a board code ("@",
// "|") or an escape (controls are shown as "?"), and where one would join
// the art beside it into a board code a blank is put between them. Notes
// for the check go to `notes` when given.
std::string fillLine(const ArtLine& line, const TemplateValues& values,
                     std::vector<FillNote>* notes = nullptr);

// The whole filled art: every line kept, filled, and the SAUCE part after
// it as it was.
std::string fillArt(const TemplateArt& art, const TemplateValues& values,
                    std::vector<FillNote>* notes = nullptr);

// A bar `width` cells wide for `share` (0 to 1) of it, in quarters of a
// cell: whole cells "█" and the last part "░", "▒" or "▓" (code page 437's
// bytes, the same in every code page kestrl knows); a share above 0 shows
// at least "░". Right-aligned, it grows from the right, its part first.
std::string barBytes(double share, int width, Align align);

}  // namespace kestrl::templates
