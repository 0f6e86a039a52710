#pragma once

namespace kestrl {

class AgeBuckets;
class FileFacility;
struct ConfigLines;

// Writes the 17-line display screen to `screenBase` + ".BBS": the heading,
// the centred title, the box of the twelve age groups with their counts,
// and the footer, with "@X" colour codes and code-page-437 box characters.
// Failures are those of the file facility and of the texts.
void writeDisplayScreen(FileFacility& files, const ConfigLines& config, const AgeBuckets& buckets);

}  // namespace kestrl
