#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file_system.h"

namespace kestrl {

class Text;

// The file number that every file of the run is opened under: the run has
// at most one file open at a time.
inline constexpr std::int16_t kFileNumber = 1;

// How a file is open.
enum class FileMode { ReadLines, Records, WriteLines };

// The state of one open file.
struct FileBlock {
  static constexpr std::size_t kBufferSize = 512;

  std::int16_t fileNumber = 0;
  FileMode mode = FileMode::ReadLines;
  host::Handle handle = -1;
  std::int16_t recordLength = 0;
  std::array<std::byte, kBufferSize> buffer{};
  std::int16_t fill = 0;      // ReadLines: valid bytes in the buffer
  std::int16_t position = 0;  // ReadLines: next byte; WriteLines: bytes waiting
  bool atEnd = false;         // ReadLines: the end of the data was met
  bool cutPending = false;    // WriteLines: not yet cut to length zero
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

  explicit FileFacility(host::FileSystem& fileSystem);
  // Closes what is still open, without reporting (the run closes files itself).
  ~FileFacility();
  FileFacility(const FileFacility&) = delete;
  FileFacility& operator=(const FileFacility&) = delete;

  // Opens `name` under `fileNumber`. ReadLines needs an existing file (53);
  // WriteLines and Records create a missing one empty. Records tries
  // read-write, then write-only, then read-only access.
  void open(const Text& name, std::int16_t fileNumber, FileMode mode,
            std::int16_t recordLength = 0);
  // The next line, without its CR or CR LF and with zero bytes dropped;
  // RunError 62 at the end of the data (the end of the file or byte 26).
  Text readLine(std::int16_t fileNumber);
  // Appends the text, then CR LF when `endOfLine`; bytes reach the host in
  // blocks of 512 and at Close.
  void writeText(std::int16_t fileNumber, const Text& text, bool endOfLine);
  void writeText(std::int16_t fileNumber, std::string_view bytes, bool endOfLine);
  // The file's length in bytes; reads no data.
  std::int64_t fileLength(std::int16_t fileNumber);
  // Reads record `recordNumber` (from 1) into `record`, whose size is the
  // record length; what lies past the end of the file reads as zero bytes.
  void readRecord(std::int16_t fileNumber, std::int64_t recordNumber, std::span<std::byte> record);
  // Hands waiting bytes over and closes; nothing open under the number is no error.
  void close(std::int16_t fileNumber);
  void closeAll();

  bool isOpen() const { return block_.has_value(); }

 private:
  FileBlock& blockFor(std::int16_t fileNumber, FileMode mode);
  std::string resolveHostPath(const Text& name);
  host::Handle openHost(const std::string& path, FileMode mode);
  bool nextByte(FileBlock& block, std::byte& byte);
  bool peekByte(FileBlock& block, std::byte& byte);
  void handOver(FileBlock& block);
  // Closes the host file and frees the number, reporting nothing; gives
  // the host's answer to the close.
  host::HostError closeHost() noexcept;
  void discardBlock() noexcept;

  host::FileSystem& fileSystem_;
  std::optional<FileBlock> block_;
};

}  // namespace kestrl
