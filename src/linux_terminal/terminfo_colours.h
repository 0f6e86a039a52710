#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::linux {

// The number of colours (max_colors) in a compiled terminfo entry, from its
// bytes: the legacy format (magic 0432, numbers of 16 bits) or the extended
// number format (magic 01036, 32 bits). 0 when the entry gives none (absent
// or cancelled); none when the bytes are no such entry or are cut short.
std::optional<long> maxColoursOf(std::string_view entry);

// The directories searched for a terminal's entry, in order: `terminfo`
// ($TERMINFO), `home` + "/.terminfo", each of `dirs` ($TERMINFO_DIRS, by
// colons; an empty one stands for the system's), then the system's:
// /etc/terminfo, /lib/terminfo, /usr/share/terminfo. A null or empty
// variable adds nothing.
std::vector<std::string> terminfoDirectories(const char* terminfo, const char* home,
                                             const char* dirs);

// The colours of terminal `term` by the first entry found for it in
// `directories` (under the name's first letter, or its code in hex): none
// when no entry is found or the name cannot be one (empty, a "/", a leading
// "."). Reads only regular files of a terminfo entry's size; never fails.
std::optional<long> terminalColours(std::string_view term,
                                    const std::vector<std::string>& directories);

// Whether terminal `term` shows the screen's colours: by its entry, when
// one is found, at least 8 colours; without one, unless it is one of the
// few colourless terminals a system without their entries may still name
// (vt52, vt100, vt102, vt220 …).
bool showsColours(std::string_view term, const std::vector<std::string>& directories);

}  // namespace kestrl::linux
