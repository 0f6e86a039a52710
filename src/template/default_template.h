#pragma once

#include <string_view>

namespace kestrl::templates {

struct TemplateArt;

// The default template, a .BBS: the heading, the title centred over the
// box, the box of twelve rows (a group's label, in cyan, and its count, in
// magenta, in each) and the footer; the screen kestrl has always written.
// The same bytes ship as DEFAULT.BBS for a sysop to start from.
extern const std::string_view kDefaultTemplate;

// kDefaultTemplate as read, once.
const TemplateArt& defaultTemplate();

}  // namespace kestrl::templates
