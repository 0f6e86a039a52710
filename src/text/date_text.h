#pragma once

#include "base/clock.h"

namespace kestrl {

class Text;

// The host's date as "mm-dd-yyyy", read anew at each call.
Text dateText(host::Clock& clock);

}  // namespace kestrl
