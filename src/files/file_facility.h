#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/full_name.h"
#include "files/host_path.h"
#include "host/file_system.h"
#include "names/short_names.h"

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::files {

// The file number that every file of the run is opened under: the run has
// at most one file open at a time.
inline constexpr std::int16_t kFileNumber = 1;

// How a file is open.
// ReadBlocks reads a whole file from its start in blocks of the caller's
// size (another board's user base), never creating it.
enum class FileMode { ReadLines, Records, WriteLines, ReadBlocks };

// What forEachRecord does at the first record unless told otherwise.
struct NothingAtFirst {
  void operator()() const {}
};

// The state of one open file.
struct FileBlock {
  static constexpr std::size_t kBufferSize = 512;

  std::int16_t fileNumber = 0;
  FileMode mode = FileMode::ReadLines;
  host::Handle handle;                     // ReadLines, Records: the file read
  std::unique_ptr<host::Rewrite> rewrite;  // WriteLines: the file written anew
  std::int16_t recordLength = 0;
  std::array<std::byte, kBufferSize> buffer{};
  std::int16_t fill = 0;      // ReadLines: valid bytes in the buffer
  std::int16_t position = 0;  // ReadLines: next byte; WriteLines: bytes waiting
  bool atEnd = false;         // ReadLines: the end of the data was met
  bool cutPending = false;    // WriteLines, in place: not yet cut to length zero
};

// The file facility: names become full names and host paths, and line and
// record files are opened, read, written and closed through the host. At
// most one file is open at a time. Every failure throws RunError; none is
// returned.
class FileFacility {
 public:
  // Room a file's block takes in the memory for texts: its 512-byte buffer
  // and 32 bytes for the rest of the block (number, mode, handle, record
  // length, fill, position and flags, with room to spare).
  static constexpr std::size_t kBlockCharge = FileBlock::kBufferSize + 32;

  // How the name of the file last opened (or tried) was resolved.
  struct ResolvedName {
    std::string dosName;   // "C:\\BOARD\\USERS.DAT"; empty when the name was refused
    std::string hostPath;  // "/board/users.dat"; what it was to be when resolving failed
    bool foundIgnoringCase = false;
    // Each component found only regardless of case: the name up to it, and
    // where it was found.
    std::vector<CaseFound> foundByCase;
  };

  explicit FileFacility(host::FileSystem& fileSystem, DriveMap drives = {});
  // Closes what is still open, without reporting (the run closes files itself).
  ~FileFacility();
  FileFacility(const FileFacility&) = delete;
  FileFacility& operator=(const FileFacility&) = delete;

  // Opens `name` under `fileNumber`. ReadLines needs an existing file (53).
  // WriteLines writes a new file that replaces the old one whole when it is
  // closed (where the host cannot replace it, the old file itself, cut when
  // the first bytes reach it). Records opens the file for reading only, and
  // creates a missing one empty.
  void open(const text::Text& name, std::int16_t fileNumber, FileMode mode,
            std::int16_t recordLength = 0);
  // Resolves `name` as open() would for `mode`, opening nothing, and gives
  // it (as lastName() does). Failures are those of open()'s resolving.
  const ResolvedName& resolveName(const text::Text& name, FileMode mode) {
    resolveHostPath(name, mode);
    return lastName_;
  }
  // Resolves the host's own name `hostName` (which need not be a DOS name:
  // "user.sqlite3") in the directory that the DOS name `directory` (with
  // its final separator, as line 3 gives it) stands for, by the board's
  // name rules for that directory, and gives it as the last name. Opens
  // nothing; failures are those of resolving.
  const ResolvedName& resolveHostName(const text::Text& directory, std::string_view hostName);
  // Takes the host path `hostPath` (absolute) as the last name, opening
  // nothing: for a file that the host reads by other means (a database).
  const ResolvedName& nameHostPath(const std::string& hostPath) {
    lastName_ = {};
    lastShortNames_.clear();
    lastName_.hostPath = hostPath;
    return lastName_;
  }
  // Opens the host path `hostPath` (absolute) under `fileNumber` to be
  // written, as WriteLines does, without the board's name rules: for a file
  // that the command line names.
  void openHostPath(const std::string& hostPath, std::int16_t fileNumber);
  // Opens the host path `hostPath` (absolute) under `fileNumber` to be read
  // in blocks (ReadBlocks), without the board's name rules: for a file that
  // the command line names. A missing file is RunError 53.
  void openHostPathToRead(const std::string& hostPath, std::int16_t fileNumber);
  // Reads the next bytes of a ReadBlocks file into `buffer`: as many as it
  // holds, fewer only at the end of the file; gives how many (0 at the end).
  // Every read of the host is checked: its failure is a RunError.
  std::size_t readBlock(std::int16_t fileNumber, std::span<std::byte> buffer);
  // Adds `bytes` to the end of the host file `hostPath` (absolute), created
  // when missing, without the board's name rules: for a file that the
  // command line names (the log). No file may be open. The bytes go to the
  // host in one write, and the file is closed; fails as opening, writing
  // and closing a file written anew does (75, 76, 61 …), with the path as
  // the last name.
  void appendToHostFile(const std::string& hostPath, std::string_view bytes);
  // Whether the host path `hostPath` is a directory; false when the host
  // cannot tell.
  bool isHostDirectory(const std::string& hostPath);
  // The directories the drive letters stand for from here on.
  void setDrives(DriveMap drives) { drives_ = std::move(drives); }
  // The next line, without its CR or CR LF and with zero bytes dropped;
  // RunError 62 at the end of the data (the end of the file or byte 26).
  text::Text readLine(std::int16_t fileNumber);
  // Appends the text, then CR LF when `endOfLine`; bytes reach the host in
  // blocks of 512 and at Close.
  void writeText(std::int16_t fileNumber, const text::Text& text, bool endOfLine);
  void writeText(std::int16_t fileNumber, std::string_view bytes, bool endOfLine);
  // The file's length in bytes; reads no data.
  std::int64_t fileLength(std::int16_t fileNumber);
  // Reads records `first` to `last` (from 1) of the record length into
  // `record`, checking the file once for all of them, and gives each to
  // `visit` (which takes the record) as soon as it is in; what lies past the
  // end of the file reads as zero bytes, and a record that lies wholly past
  // it (the file has shrunk) ends the reading. `atFirst` is called once,
  // when the first record is in and before it is visited: what the visits
  // all need is taken there, and what it throws ends the reading. Gives how
  // many records were visited. Failures of the host are RunErrors.
  template <typename Visit, typename AtFirst = NothingAtFirst>
  std::int64_t forEachRecord(std::int16_t fileNumber, std::int64_t first, std::int64_t last,
                             std::span<std::byte> record, Visit visit, AtFirst atFirst = {});
  // Hands waiting bytes over and closes; a WriteLines file is then pushed to
  // the medium and put in place of the old one. Nothing open under the
  // number is no error.
  void close(std::int16_t fileNumber);
  // Closes every file still open, as close() does.
  void closeAll();
  // The same at the end of a failed run: a WriteLines file being written
  // anew is dropped, as its writing did not finish, without handing it
  // anything more: the old file stays as it was (where the host holds the
  // bytes of a file written in place until it is finished) or keeps what
  // the host took before the failure.
  void closeAllAfterFailure();

  bool isOpen() const { return block_.has_value(); }
  const ResolvedName& lastName() const { return lastName_; }
  // The components of the last name that were found by their DOS
  // emulator's short names.
  const std::vector<names::ShortNameFound>& lastShortNames() const { return lastShortNames_; }

 private:
  void openBlock(const std::string& path, std::int16_t fileNumber, FileMode mode,
                 std::int16_t recordLength);
  FileBlock& blockFor(std::int16_t fileNumber, FileMode mode);
  [[noreturn]] static void readFailed(const host::HostError& error);
  std::string resolveHostPath(const text::Text& name, FileMode mode);
  // Opens a file to be read (ReadLines, Records), or to be written anew.
  host::Handle openToRead(const std::string& path, FileMode mode);
  std::unique_ptr<host::Rewrite> openRewrite(const std::string& path);
  bool nextByte(FileBlock& block, std::byte& byte);
  bool peekByte(FileBlock& block, std::byte& byte);
  void handOver(FileBlock& block);
  // Closes the host file (abandoning a WriteLines file not finished) and
  // frees the number, reporting nothing; gives the host's answer to the
  // close of a file read.
  host::HostError closeHost() noexcept;
  void discardBlock() noexcept;

  host::FileSystem& fileSystem_;
  DriveMap drives_;
  std::optional<FileBlock> block_;
  ResolvedName lastName_;
  std::vector<names::ShortNameFound> lastShortNames_;
};

template <typename Visit, typename AtFirst>
std::int64_t FileFacility::forEachRecord(std::int16_t fileNumber, std::int64_t first,
                                         std::int64_t last, std::span<std::byte> record,
                                         Visit visit, AtFirst atFirst) {
  // A whole record, after the first, takes one comparison: the first record
  // and a short one take the other way, as `whole` matches no count of bytes
  // until the first record is in.
  struct Sink final : host::RecordSink {
    Sink(std::span<std::byte> buffer, Visit visitor, AtFirst first)
        : record(buffer), whole(buffer.size() + 1), visit(visitor), atFirst(first) {}
    bool take(std::size_t got) override {
      if (got != whole) [[unlikely]]
        return takeOther(got);
      visit(std::span<const std::byte>(record));
      return true;
    }
    // Out of line, so that the way of a whole record saves no registers.
    [[gnu::noinline]] bool takeOther(std::size_t got) {
      if (got == 0) return false;
      if (whole != record.size()) {
        atFirst();
        whole = record.size();
      }
      std::fill(record.begin() + static_cast<std::ptrdiff_t>(got), record.end(), std::byte{0});
      visit(std::span<const std::byte>(record));
      return true;
    }
    std::span<std::byte> record;
    std::size_t whole;
    Visit visit;
    AtFirst atFirst;
  } sink(record, visit, atFirst);
  const FileBlock& block = blockFor(fileNumber, FileMode::Records);
  if (last < first) return 0;
  const auto visited = fileSystem_.readRecords(
      block.handle, record, (first - 1) * block.recordLength, last - first + 1, sink);
  if (!visited.ok()) readFailed(visited.error);
  return visited.value;
}

}  // namespace kestrl::files
