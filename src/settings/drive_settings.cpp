#include "settings/drive_settings.h"

#include "files/file_facility.h"
#include "host/file_system.h"
#include "settings/run_settings.h"

namespace kestrl::settings {

Drives readDrives(const RunSettings& settings, files::FileFacility& files,
                  host::FileSystem& fileSystem) {
  Drives drives;
  drives.map = settings.drives;
  for (std::size_t i = 0; i < drives.map.roots.size(); ++i) {
    if (!drives.map.roots[i].empty()) drives.sources[i].kind = DriveSource::Kind::Variable;
  }
  if (settings.emulatorFiles.empty()) return drives;

  names::AutoexecMounts mounts;
  const auto isDirectory = [&](const std::string& path) { return files.isHostDirectory(path); };
  for (const RunSettings::EmulatorFile& file : settings.emulatorFiles) {
    if (mounts.ended) break;
    const std::string bytes = files.readHostFile(file.hostPath);
    names::followAutoexec(bytes, file.given, settings.home, fileSystem.pathStyle(), isDirectory,
                          mounts);
  }
  for (std::size_t i = 0; i < mounts.letters.size(); ++i) {
    const names::AutoexecMounts::Letter& letter = mounts.letters[i];
    if (drives.sources[i].kind == DriveSource::Kind::Variable) continue;
    if (letter.state != names::AutoexecMounts::State::Directory) continue;
    // Resolved as the working directory is, so that the two compare.
    drives.map.roots[i] = fileSystem.resolvedPath(letter.directory);
    drives.sources[i] = {DriveSource::Kind::EmulatorFile, letter.file, letter.line};
  }
  drives.notes = std::move(mounts.notes);
  return drives;
}

}  // namespace kestrl::settings
