// A tiny FUSE file system for one test: a board whose files fail with EIO.
//   eio_fs MOUNTPOINT -f
// It holds KESTRL.CFG, USERS.DAT (two records) and AGES.BBS ("old", or the
// bytes of the file KESTRL_EIO_SCREEN names). A file whose
// name is listed in KESTRL_EIO (comma-separated, "USERS.DAT:read",
// "AGES.BBS:write", "KESTRL.CFG:read") fails that way with EIO, and so does
// a file whose name begins with it (a new display file written beside the
// old one); "/:list" makes listing the directory fail. With KESTRL_EIO_NAMES
// set to "lower", the user file is named users.dat. With KESTRL_EIO_NAME_MAX
// set, a new name longer than that many bytes is refused (ENAMETOOLONG), as
// on a file system of short names. KESTRL_EIO_WRITES="NAME TAKES N CODE"
// makes each write to the file NAME take at most TAKES bytes (0: all; the
// caller must write again for the rest), and the N-th write through each
// opening of it fail with CODE (EIO or ENOSPC), once (0: none).
// KESTRL_EIO_CACHED=1 lets the kernel's page cache stand between the files
// and their readers and writers (no direct I/O). Everything else works as
// in memory.

#define FUSE_USE_VERSION 31
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::mutex guard;
std::map<std::string, std::string> files;
std::string failures;
std::size_t nameMax = 255;
std::string shortWrites;   // the file whose writes KESTRL_EIO_WRITES sets
std::size_t writeMax = 0;  // 0: a write takes all it is given
int failingWrite = 0;      // the N-th write of an opening fails (0: none)
int failingCode = EIO;
bool directIo = true;
std::map<std::uint64_t, int> writesOf;  // by opening
std::uint64_t lastOpening = 0;

// Each opening is told apart, to count its writes. With direct I/O every
// read and write reaches this file system as the caller made it.
void newOpening(fuse_file_info* info) {
  info->fh = ++lastOpening;
  info->direct_io = directIo ? 1 : 0;
}

bool fails(const std::string& name, const char* how) {
  for (std::size_t at = 0; at <= name.size(); ++at) {
    const std::string planned = name.substr(0, at) + ":" + how;
    if (at > 0 && failures.find(planned) != std::string::npos) return true;
  }
  return false;
}

std::string nameOf(const char* path) { return path[0] == '/' ? path + 1 : path; }

int getattrOf(const char* path, struct stat* status, fuse_file_info*) {
  std::lock_guard lock(guard);
  std::memset(status, 0, sizeof *status);
  if (std::strcmp(path, "/") == 0) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
  }
  const auto file = files.find(nameOf(path));
  if (file == files.end()) return -ENOENT;
  status->st_mode = S_IFREG | 0666;
  status->st_nlink = 1;
  status->st_size = static_cast<off_t>(file->second.size());
  return 0;
}

int readdirOf(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
  std::lock_guard lock(guard);
  if (failures.find("/:list") != std::string::npos) return -EIO;
  fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
  fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
  for (const auto& [name, bytes] : files)
    fill(buffer, name.c_str(), nullptr, 0, FUSE_FILL_DIR_PLUS);
  return 0;
}

int openOf(const char* path, fuse_file_info* info) {
  std::lock_guard lock(guard);
  if (!files.count(nameOf(path))) return -ENOENT;
  // The kernel leaves the cut of O_TRUNC to the file system.
  if ((info->flags & O_TRUNC) != 0) files[nameOf(path)].clear();
  newOpening(info);
  return 0;
}

int createOf(const char* path, mode_t, fuse_file_info* info) {
  std::lock_guard lock(guard);
  if (nameOf(path).size() > nameMax) return -ENAMETOOLONG;
  files[nameOf(path)];
  newOpening(info);
  return 0;
}

int readOf(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  std::lock_guard lock(guard);
  const std::string name = nameOf(path);
  if (fails(name, "read")) return -EIO;
  const std::string& bytes = files[name];
  if (static_cast<size_t>(offset) >= bytes.size()) return 0;
  const size_t count = std::min(size, bytes.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, bytes.data() + offset, count);
  return static_cast<int>(count);
}

int writeOf(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  std::lock_guard lock(guard);
  const std::string name = nameOf(path);
  if (fails(name, "write")) return -EIO;
  if (name == shortWrites) {
    if (++writesOf[info->fh] == failingWrite) return -failingCode;
    if (writeMax > 0) size = std::min(size, writeMax);
  }
  std::string& bytes = files[name];
  const auto at = static_cast<size_t>(offset);
  if (bytes.size() < at + size) bytes.resize(at + size);
  std::memcpy(bytes.data() + at, buffer, size);
  return static_cast<int>(size);
}

int truncateOf(const char* path, off_t length, fuse_file_info*) {
  std::lock_guard lock(guard);
  files[nameOf(path)].resize(static_cast<size_t>(length));
  return 0;
}

int renameOf(const char* from, const char* to, unsigned int) {
  std::lock_guard lock(guard);
  if (nameOf(to).size() > nameMax) return -ENAMETOOLONG;
  const auto file = files.find(nameOf(from));
  if (file == files.end()) return -ENOENT;
  std::string bytes = std::move(file->second);
  files.erase(file);
  files[nameOf(to)] = std::move(bytes);
  return 0;
}

int unlinkOf(const char* path) {
  std::lock_guard lock(guard);
  return files.erase(nameOf(path)) == 1 ? 0 : -ENOENT;
}

std::string record(const char* birthDate) {
  std::string bytes(256, ' ');
  bytes.replace(91, 9, birthDate);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* planned = std::getenv("KESTRL_EIO")) failures = planned;
  if (const char* most = std::getenv("KESTRL_EIO_NAME_MAX"))
    nameMax = std::strtoul(most, nullptr, 10);
  if (const char* writes = std::getenv("KESTRL_EIO_WRITES")) {
    std::istringstream fields(writes);
    std::string code;
    fields >> shortWrites >> writeMax >> failingWrite >> code;
    failingCode = code == "ENOSPC" ? ENOSPC : EIO;
  }
  if (const char* cached = std::getenv("KESTRL_EIO_CACHED"))
    directIo = std::strcmp(cached, "1") != 0;
  files["KESTRL.CFG"] = "one\r\ntwo\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n";
  const char* names = std::getenv("KESTRL_EIO_NAMES");
  const bool lower = names != nullptr && std::strcmp(names, "lower") == 0;
  files[lower ? "users.dat" : "USERS.DAT"] = record("03-15-61 ") + record("         ");
  files["AGES.BBS"] = "old";
  if (const char* screen = std::getenv("KESTRL_EIO_SCREEN")) {
    std::ifstream old(screen, std::ios::binary);
    files["AGES.BBS"].assign(std::istreambuf_iterator<char>(old), {});
  }
  fuse_operations operations{};
  operations.getattr = getattrOf;
  operations.readdir = readdirOf;
  operations.open = openOf;
  operations.create = createOf;
  operations.read = readOf;
  operations.write = writeOf;
  operations.truncate = truncateOf;
  operations.rename = renameOf;
  operations.unlink = unlinkOf;
  return fuse_main(argc, argv, &operations, nullptr);
}
