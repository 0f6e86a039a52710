#include "settings/drive_settings.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "files/file_facility.h"
#include "host/file_system.h"
#include "host/identity.h"
#include "settings/run_settings.h"

namespace kestrl::settings {

namespace {

// The blocks a DOSBox file is read in: few reads for a large file.
constexpr std::size_t kBlock = 16384;

}  // namespace

dosbox::MountHome mountHome(const RunSettings& settings, const host::RunsAs& runsAs) {
  if (!runsAs.switched()) return {settings.home, "HOME is not set"};
  return {runsAs.home, "the account of " + runsAs.user + " gives none"};
}

Drives readDrives(const RunSettings& settings, const dosbox::MountHome& home,
                  files::FileFacility& files, host::FileSystem& fileSystem) {
  Drives drives;
  drives.map = settings.drives;
  for (std::size_t i = 0; i < drives.map.roots.size(); ++i) {
    if (!drives.map.roots[i].empty()) drives.sources[i].kind = DriveSource::Kind::Variable;
  }
  if (settings.emulatorFiles.empty()) return drives;

  dosbox::AutoexecReader reader(home, fileSystem.pathStyle(), [&](const std::string& path) {
    return files.isHostDirectory(path);
  });
  // Read a block at a time: memory does not grow with a file.
  std::array<std::byte, kBlock> block{};
  for (const RunSettings::EmulatorFile& file : settings.emulatorFiles) {
    reader.beginFile(file.given);
    files.openHostPathToRead(file.hostPath, files::kFileNumber);
    bool more = true;
    while (more) {
      const std::size_t got = files.readBlock(files::kFileNumber, block);
      if (got == 0) break;
      more = reader.take(std::string_view(reinterpret_cast<const char*>(block.data()), got));
    }
    files.close(files::kFileNumber);
    reader.endFile();
    // Nothing in the files after this changes what they leave.
    if (!more) break;
  }
  dosbox::AutoexecMounts mounts = reader.finish();
  for (std::size_t i = 0; i < mounts.letters.size(); ++i) {
    const dosbox::AutoexecMounts::Letter& letter = mounts.letters[i];
    if (drives.sources[i].kind == DriveSource::Kind::Variable) continue;
    if (letter.state != dosbox::AutoexecMounts::State::Directory) continue;
    // Resolved as the working directory is, so that the two compare.
    drives.map.roots[i] = fileSystem.resolvedPath(letter.directory);
    drives.sources[i] = {DriveSource::Kind::EmulatorFile, letter.file, letter.line};
  }
  drives.notes = std::move(mounts.notes);
  return drives;
}

}  // namespace kestrl::settings
