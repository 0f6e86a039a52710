#pragma once

namespace kestrl::linux {

// Opens each closed standard descriptor (0, 1, 2) on /dev/null. Called first
// thing: a closed one would be taken by the next file opened, which would
// then receive console text.
void keepStandardDescriptorsOpen();

}  // namespace kestrl::linux
