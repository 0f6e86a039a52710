#include "template/default_template.h"

#include "template/template_art.h"

namespace kestrl::templates {

// Code page 437's box: 218 and 191 the top corners, 192 and 217 the bottom
// ones, 194 and 193 the tees, 196 across, 179 down. The label's field is 18
// wide after its colour code (11 for "10   -   14" and the blanks after
// it), the count's 5, right-aligned, its colour code passed over by the
// blanks before it; the title's field is the 72 columns it is centred in.
// clang-format off
constexpr std::string_view kBytes =
    "@X0F{heading}\r\n"
    "{title:C                                                               }\r\n"
    "                   @X09\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n"
    "                   \xB3       @X03{label1          }@X09\xB3@X05{#1 } @X09\xB3\r\n"
    "                   \xB3       @X03{label2          }@X09\xB3@X05{#2 } @X09\xB3\r\n"
    "                   \xB3       @X03{label3          }@X09\xB3@X05{#3 } @X09\xB3\r\n"
    "                   \xB3       @X03{label4          }@X09\xB3@X05{#4 } @X09\xB3\r\n"
    "                   \xB3       @X03{label5          }@X09\xB3@X05{#5 } @X09\xB3\r\n"
    "                   \xB3       @X03{label6          }@X09\xB3@X05{#6 } @X09\xB3\r\n"
    "                   \xB3       @X03{label7          }@X09\xB3@X05{#7 } @X09\xB3\r\n"
    "                   \xB3       @X03{label8          }@X09\xB3@X05{#8 } @X09\xB3\r\n"
    "                   \xB3       @X03{label9          }@X09\xB3@X05{#9 } @X09\xB3\r\n"
    "                   \xB3       @X03{label10         }@X09\xB3@X05{#10} @X09\xB3\r\n"
    "                   \xB3       @X03{label11         }@X09\xB3@X05{#11} @X09\xB3\r\n"
    "                   \xB3       @X03{label12         }@X09\xB3@X05{#12} @X09\xB3\r\n"
    "                   \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xD9\r\n"
    "                   @X0F{footer}\r\n";
// clang-format on

const std::string_view kDefaultTemplate = kBytes;

// Read once, when first asked for.
const TemplateArt& defaultTemplate() {
  static const TemplateArt art = readTemplate(kBytes, ArtKind::Bbs);
  return art;
}

}  // namespace kestrl::templates
