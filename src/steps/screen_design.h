#pragma once

#include <optional>
#include <string>

#include "labels/group_labels.h"
#include "labels/screen_words.h"
#include "stats/age_groups.h"
#include "template/display_screen.h"
#include "template/template_art.h"

namespace kestrl::codepages {
struct CodePage;
}  // namespace kestrl::codepages

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::host {
class FileSystem;
}  // namespace kestrl::host

namespace kestrl::steps {

// How the command line asks for the display screen to be drawn.
struct DesignOptions {
  // --template: the file as given (empty for the default) and its kind.
  std::string templateFile;
  templates::ArtKind templateKind = templates::ArtKind::Bbs;
  // --labels: the file as given; empty for the English words.
  std::string labelsFile;
  int codePage = 437;
  bool transliterate = false;
  stats::AgeGroups groups;
};

// The largest template and labels file kestrl reads.
inline constexpr std::size_t kMostTemplateBytes = 1 << 20;
inline constexpr std::size_t kMostLabelsBytes = 64 << 10;

// The display screen's design as read.
struct ScreenDesignRead {
  // The sysop's template and the host path it was read from; none for the
  // default.
  std::optional<templates::TemplateArt> art;
  std::string templatePath;
  // The labels file's words and path; the English ones without one.
  labels::Words words;
  std::string labelsPath;
  labels::Labels labels;
  stats::AgeGroups groups;
  const codepages::CodePage* codePage = nullptr;

  // The design as the display screen's writer takes it.
  templates::ScreenDesign design() const;
};

// Reads the template and the labels file that `options` name (their paths
// taken from the working directory through `fileSystem`) through `files`,
// and makes the groups' labels in the code page. A file that cannot be
// read fails as a file of lines does (53, 75, 76 …, with its path as the
// file facility's last name). A labels file with a mistake in it, a label
// the code page cannot hold, or a file too large gives the one line that
// says so in `refusal` and throws RunError 2.
ScreenDesignRead readScreenDesign(files::FileFacility& files, host::FileSystem& fileSystem,
                                  const DesignOptions& options, std::string& refusal);

}  // namespace kestrl::steps
