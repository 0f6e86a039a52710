/*
 * Turns the requested template, labels and code page into one ScreenDesignRead for the screen's
 * writer to draw from. Both files are read under a size limit, and the labels are then made from
 * the words, the groups and the code page together. A refusal leaves its line in the caller's
 * `refusal` and throws, so no half-read design is returned.
 */
#include "steps/screen_design.h"

#include <array>

#include "base/run_error.h"
#include "codepages/code_pages.h"
#include "files/file_facility.h"
#include "labels/labels_file.h"
#include "settings/run_settings.h"
#include "text/shown_text.h"

namespace kestrl::steps {

namespace {

[[noreturn]] void refuse(std::string& refusal, std::string line) {
  // The error is thrown with a number alone, so the line has to be stored before the throw.
  refusal = std::move(line);
  throw RunError(ErrorNumber::SyntaxError);
}

// The bytes of the host file `hostPath`, read in blocks through `files`, up
// to `most` bytes and one past them, so that a file too large shows.
std::string readUpTo(files::FileFacility& files, const std::string& hostPath, std::size_t most) {
  files.openHostPathToRead(hostPath, files::kFileNumber);
  std::string bytes;
  std::array<std::byte, 4096> block{};
  // With a limit of 65536, sixteen full blocks reach it exactly and one more read tells whether
  // the file ends there. A file of 100000 bytes read in full blocks stops at 69632 and is cut to
  // 65537, which the caller sees as too large.
  while (bytes.size() <= most) {
    const std::size_t got = files.readBlock(files::kFileNumber, block);
    if (got == 0) break;
    bytes.append(reinterpret_cast<const char*>(block.data()), got);
  }
  files.close(files::kFileNumber);
  if (bytes.size() > most) bytes.resize(most + 1);
  return bytes;
}

}  // namespace

templates::ScreenDesign ScreenDesignRead::design() const {
  // The design points into this object, which must outlive it and stay where it is.
  return {art ? &*art : nullptr, &groups, &labels, codePage};
}

ScreenDesignRead readScreenDesign(files::FileFacility& files, host::FileSystem& fileSystem,
                                  const DesignOptions& options, std::string& refusal) {
  ScreenDesignRead read;
  read.groups = options.groups;
  read.codePage = codepages::codePageNumbered(options.codePage);
  // A number that has no code page falls back to 437, so the pointer can be dereferenced below.
  if (read.codePage == nullptr) read.codePage = &codepages::codePage437();
  if (!options.templateFile.empty()) {
    read.templatePath = settings::absoluteHostPath(options.templateFile, fileSystem);
    const std::string bytes = readUpTo(files, read.templatePath, kMostTemplateBytes);
    if (bytes.size() > kMostTemplateBytes) {
      refuse(refusal, text::visible(options.templateFile) + ": a template is at most 1 MiB");
    }
    read.art = templates::readTemplate(bytes, options.templateKind);
  }
  if (!options.labelsFile.empty()) {
    read.labelsPath = settings::absoluteHostPath(options.labelsFile, fileSystem);
    const std::string bytes = readUpTo(files, read.labelsPath, kMostLabelsBytes);
    if (bytes.size() > kMostLabelsBytes) {
      refuse(refusal, text::visible(options.labelsFile) + ": a labels file is at most 64 KiB");
    }
    labels::LabelsFile file = labels::readLabelsFile(bytes);
    if (!file.mistake.empty()) {
      refuse(refusal, text::visible(options.labelsFile) + " " + file.mistake);
    }
    read.words = std::move(file.words);
  }
  // Labels are made without a labels file too, from the words that `read` starts with.
  labels::MadeLabels made =
      labels::makeLabels(read.words, read.groups, *read.codePage, options.transliterate);
  if (!made.mistake.empty()) {
    refuse(refusal, text::visible(options.labelsFile) + " " + made.mistake);
  }
  read.labels = std::move(made.labels);
  return read;
}

}  // namespace kestrl::steps
