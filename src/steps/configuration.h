#pragma once

#include "text/text.h"

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::steps {

// The seven lines of KESTRL.CFG, by position, each as read: its line end
// removed and zero bytes dropped, nothing else changed.
struct ConfigLines {
  text::Text ignoredLine1;
  text::Text ignoredLine2;
  text::Text userDir;     // put directly in front of "USERS.DAT"
  text::Text screenBase;  // put directly in front of ".BBS"
  text::Text heading;     // the display screen's first line
  text::Text footer;      // its last line
  text::Text title;       // its second line, centred
};

// Reads the first seven lines of KESTRL.CFG in the working directory and
// closes it. RunError 53 when there is no such file, 62 when it has fewer
// than seven lines, and the file facility's errors otherwise.
ConfigLines readConfiguration(files::FileFacility& files);

}  // namespace kestrl::steps
