#pragma once

#include "text/text.h"

namespace kestrl {

class FileFacility;

// The seven lines of KESTRL.CFG, by position, each as read: its line end
// removed and zero bytes dropped, nothing else changed.
struct ConfigLines {
  Text ignoredLine1;
  Text ignoredLine2;
  Text userDir;     // put directly in front of "USERS.DAT"
  Text screenBase;  // put directly in front of ".BBS"
  Text heading;     // the display screen's first line
  Text footer;      // its last line
  Text title;       // its second line, centred
};

// Reads the first seven lines of KESTRL.CFG in the working directory and
// closes it. RunError 53 when there is no such file, 62 when it has fewer
// than seven lines, and the file facility's errors otherwise.
ConfigLines readConfiguration(FileFacility& files);

}  // namespace kestrl
