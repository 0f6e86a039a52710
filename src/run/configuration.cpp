/*
 * Fills the fields of ConfigLines purely by position, so the order of the list in the loop is the
 * file's line order and the ignored lines must be read too.
 */
#include "run/configuration.h"

#include "text/file_facility.h"

namespace kestrl {

ConfigLines readConfiguration(FileFacility& files) {
  files.open(Text("KESTRL.CFG"), kFileNumber, FileMode::ReadLines);
  ConfigLines config;
  for (Text* line : {&config.ignoredLine1, &config.ignoredLine2, &config.userDir,
                     &config.screenBase, &config.heading, &config.footer, &config.title}) {
    *line = files.readLine(kFileNumber).keep();
  }
  files.close(kFileNumber);
  return config;
}

}  // namespace kestrl
