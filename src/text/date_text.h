#pragma once

#include "host/clock.h"

namespace kestrl::text {

class Text;

// The host's date as "mm-dd-yyyy", read anew at each call.
Text dateText(host::Clock& clock);

}  // namespace kestrl::text
