/*
 * Fills ConfigLines from the configuration file by position alone: the loop's order of fields is
 * the file's order of lines.
 */
#include "steps/configuration.h"

#include "files/file_facility.h"

namespace kestrl::steps {

ConfigLines readConfiguration(files::FileFacility& files) {
  files.open(text::Text("KESTRL.CFG"), files::kFileNumber, files::FileMode::ReadLines);
  ConfigLines config;
  for (text::Text* line : {&config.ignoredLine1, &config.ignoredLine2, &config.userDir,
                           &config.screenBase, &config.heading, &config.footer, &config.title}) {
    *line = files.readLine(files::kFileNumber).keep();
  }
  // scanUserFile() opens its file under this same number.
  files.close(files::kFileNumber);
  return config;
}

}  // namespace kestrl::steps
