#include "files/file_facility.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/run_error.h"
#include "base/scope_guard.h"
#include "files/full_name.h"
#include "files/host_errors.h"
#include "files/host_path.h"
#include "names/path_rules.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::files {

namespace {

constexpr std::byte kCarriageReturn{13};
constexpr std::byte kLineFeed{10};
constexpr std::byte kEndOfFile{26};
constexpr std::byte kZero{0};

[[noreturn]] void hostFailure(const host::HostError& error, HostStep step) {
  throw RunError(errorForHost(error.failure, step), error.text);
}

HostStep openStep(FileMode mode) {
  switch (mode) {
    case FileMode::ReadLines:
    case FileMode::ReadBlocks:
      return HostStep::OpenReadLines;
    case FileMode::WriteLines:
      return HostStep::OpenWriteLines;
    case FileMode::Records:
      return HostStep::OpenRecords;
  }
  return HostStep::OpenReadLines;
}

}  // namespace

FileFacility::FileFacility(host::FileSystem& fileSystem, DriveMap drives)
    : fileSystem_(fileSystem), drives_(std::move(drives)) {}

FileFacility::~FileFacility() { closeHost(); }

void FileFacility::open(const text::Text& name, std::int16_t fileNumber, FileMode mode,
                        std::int16_t recordLength) {
  if (block_) throw std::logic_error("a file is already open");
  openBlock(resolveHostPath(name, mode), fileNumber, mode, recordLength);
}

void FileFacility::openHostPath(const std::string& hostPath, std::int16_t fileNumber) {
  if (block_) throw std::logic_error("a file is already open");
  lastName_ = {};
  lastShortNames_.clear();
  lastName_.hostPath = hostPath;
  openBlock(hostPath, fileNumber, FileMode::WriteLines, 0);
}

void FileFacility::openHostPathToRead(const std::string& hostPath, std::int16_t fileNumber) {
  if (block_) throw std::logic_error("a file is already open");
  lastName_ = {};
  lastShortNames_.clear();
  lastName_.hostPath = hostPath;
  openBlock(hostPath, fileNumber, FileMode::ReadBlocks, 0);
}

std::size_t FileFacility::readBlock(std::int16_t fileNumber, std::span<std::byte> buffer) {
  FileBlock& block = blockFor(fileNumber, FileMode::ReadBlocks);
  std::size_t filled = 0;
  // A host may hand over less than was asked for before the end.
  while (filled < buffer.size()) {
    const auto got = fileSystem_.read(block.handle, buffer.subspan(filled));
    if (!got.ok()) hostFailure(got.error, HostStep::Read);
    if (got.value == 0) break;
    filled += got.value;
  }
  return filled;
}

const FileFacility::ResolvedName& FileFacility::resolveHostName(const text::Text& directory,
                                                                std::string_view hostName) {
  // Any DOS name in the directory resolves it the same way; the name is
  // then the host's own.
  resolveHostPath(join(directory, "USERS.DAT"), FileMode::ReadBlocks);
  const host::PathStyle style = fileSystem_.pathStyle();
  lastName_.hostPath =
      names::childPath(names::parentPath(lastName_.hostPath, style), hostName, style);
  lastName_.dosName = lastName_.dosName.substr(0, lastName_.dosName.find_last_of('\\') + 1);
  lastName_.dosName += hostName;
  lastName_.foundIgnoringCase = false;
  // The directory's components found regardless of case stand; the name in
  // it is the host's own.
  std::erase_if(lastName_.foundByCase, [&](const CaseFound& found) {
    return !names::parentPath(lastName_.hostPath, style).starts_with(found.hostPath);
  });
  return lastName_;
}

void FileFacility::appendToHostFile(const std::string& hostPath, std::string_view bytes) {
  if (block_) throw std::logic_error("a file is already open");
  lastName_ = {};
  lastShortNames_.clear();
  lastName_.hostPath = hostPath;
  auto opened = fileSystem_.openAppend(hostPath);
  if (!opened.ok()) hostFailure(opened.error, HostStep::OpenWriteLines);
  // Destroyed on a failure below, the file is closed.
  const std::unique_ptr<host::Appending> file = std::move(opened.value);
  const auto written = file->write(std::as_bytes(std::span(bytes)));
  if (written.ok() ? written.value != bytes.size() : meansMediumFull(written.error.failure)) {
    throw RunError(ErrorNumber::DiskFull, written.ok() ? std::string_view() : written.error.text);
  }
  if (!written.ok()) hostFailure(written.error, HostStep::Write);
  const host::HostError closed = file->close();
  if (closed.failed()) hostFailure(closed, HostStep::Write);
}

bool FileFacility::isHostDirectory(const std::string& hostPath) {
  const auto kind = fileSystem_.kindOf(hostPath);
  return kind.ok() && kind.value == host::PathKind::Directory;
}

void FileFacility::openBlock(const std::string& path, std::int16_t fileNumber, FileMode mode,
                             std::int16_t recordLength) {
  text::currentPool().takeFileBlock(kBlockCharge);
  ScopeGuard giveBack([] { text::currentPool().give(kBlockCharge); });
  std::unique_ptr<host::Rewrite> rewrite;
  host::Handle handle;
  if (mode == FileMode::WriteLines) {
    rewrite = openRewrite(path);
  } else {
    handle = openToRead(path, mode);
  }
  giveBack.dismiss();

  FileBlock& block = block_.emplace();
  block.fileNumber = fileNumber;
  block.mode = mode;
  block.handle = handle;
  block.recordLength = recordLength;
  // A new file is empty already; only the old one written in place is cut.
  block.cutPending = rewrite && rewrite->inPlace();
  block.rewrite = std::move(rewrite);
}

std::string FileFacility::resolveHostPath(const text::Text& name, FileMode mode) {
  lastName_ = {};
  lastShortNames_.clear();
  // Without its working directory's name (a removed directory has none)
  // a run can name no file: the path is not found, whatever the file.
  const auto workingDirectory = fileSystem_.workingDirectory();
  if (!workingDirectory.ok()) {
    throw RunError(ErrorNumber::PathNotFound, workingDirectory.error.text);
  }
  const FullName full =
      formFullName(name.bytes(), workingDirectory.value, drives_, fileSystem_.pathStyle());
  lastName_.dosName = full.dosName();
  lastName_.hostPath = full.hostPath();
  // A drive that stands for a directory that is not there is no drive.
  if (!full.driveRoot.empty()) {
    const auto root = fileSystem_.kindOf(full.driveRoot);
    if (!root.ok() || root.value != host::PathKind::Directory) {
      throw RunError(ErrorNumber::DeviceUnavailable, root.error.text);
    }
  }
  const HostPathMatch match = matchHostPath(full, fileSystem_, openStep(mode));
  lastName_.hostPath = match.path;
  lastName_.foundIgnoringCase = match.foundIgnoringCase;
  lastName_.foundByCase = match.foundByCase;
  lastShortNames_ = match.shortNames;
  return match.path;
}

std::unique_ptr<host::Rewrite> FileFacility::openRewrite(const std::string& path) {
  auto rewrite = fileSystem_.openRewrite(path);
  if (!rewrite.ok()) hostFailure(rewrite.error, HostStep::OpenWriteLines);
  return std::move(rewrite.value);
}

host::Handle FileFacility::openToRead(const std::string& path, FileMode mode) {
  // The user file is read by position, which a pipe or a device cannot be;
  // one is refused before it is opened, as opening a pipe would wait for a
  // writer.
  if (mode == FileMode::Records) {
    const auto kind = fileSystem_.kindOf(path);
    if (kind.ok() && kind.value == host::PathKind::Other) {
      throw RunError(ErrorNumber::PathFileAccessError);
    }
  }
  // The user file is only ever read; one that is missing is created empty,
  // and then counts no one.
  host::HostResult<host::Handle> opened =
      mode == FileMode::Records ? fileSystem_.openOrCreate(path) : fileSystem_.openToRead(path);
  if (opened.error.failure == host::HostFailure::NotFound &&
      (mode == FileMode::ReadLines || mode == FileMode::ReadBlocks)) {
    const auto parent = fileSystem_.kindOf(names::parentPath(path, fileSystem_.pathStyle()));
    if (parent.ok() && parent.value != host::PathKind::Directory) {
      throw RunError(ErrorNumber::PathNotFound, opened.error.text);
    }
  }
  if (!opened.ok()) hostFailure(opened.error, openStep(mode));

  // Records are read by position, which a pipe or a device cannot be; a
  // device such as /dev/zero would never end a line, and a configuration
  // that is a pipe would hold the run until someone writes to it.
  const auto kind = fileSystem_.kindOfHandle(opened.value);
  const bool readable = kind.ok() && kind.value == host::HandleKind::RegularFile;
  if (!readable) {
    fileSystem_.close(opened.value);
    throw RunError(ErrorNumber::PathFileAccessError);
  }
  return opened.value;
}

FileBlock& FileFacility::blockFor(std::int16_t fileNumber, FileMode mode) {
  if (!block_ || block_->fileNumber != fileNumber || block_->mode != mode) {
    throw std::logic_error("no file open under that number in that mode");
  }
  return *block_;
}

bool FileFacility::peekByte(FileBlock& block, std::byte& byte) {
  if (block.atEnd) return false;
  if (block.position == block.fill) {
    const auto got = fileSystem_.read(block.handle, block.buffer);
    if (!got.ok()) hostFailure(got.error, HostStep::Read);
    block.fill = static_cast<std::int16_t>(got.value);
    block.position = 0;
    if (got.value == 0) {
      block.atEnd = true;
      return false;
    }
  }
  byte = block.buffer[static_cast<std::size_t>(block.position)];
  if (byte == kEndOfFile) {
    block.atEnd = true;
    return false;
  }
  return true;
}

bool FileFacility::nextByte(FileBlock& block, std::byte& byte) {
  if (!peekByte(block, byte)) return false;
  ++block.position;
  return true;
}

text::Text FileFacility::readLine(std::int16_t fileNumber) {
  FileBlock& block = blockFor(fileNumber, FileMode::ReadLines);
  std::byte byte{};
  if (!nextByte(block, byte)) throw RunError(ErrorNumber::InputPastEndOfFile);

  const text::TextPool& pool = text::currentPool();
  std::string line;
  bool afterLineFeed = false;  // the last byte kept was an LF of the line
  auto keepByte = [&](std::byte b) {
    if (line.size() == text::Text::kMaxLength) throw RunError(ErrorNumber::IllegalFunctionCall);
    if (text::TextPool::chargeFor(line.size() + 1) > text::TextPool::kCapacity - pool.used()) {
      throw RunError(ErrorNumber::OutOfStringSpace);
    }
    line.push_back(static_cast<char>(b));
  };

  do {
    if (byte == kZero) continue;
    if (byte == kCarriageReturn && !afterLineFeed) {
      std::byte following{};
      if (peekByte(block, following) && following == kLineFeed) ++block.position;
      break;
    }
    keepByte(byte);
    afterLineFeed = byte == kLineFeed;
  } while (nextByte(block, byte));
  return text::Text(line);
}

void FileFacility::writeText(std::int16_t fileNumber, const text::Text& text, bool endOfLine) {
  writeText(fileNumber, text.bytes(), endOfLine);
}

void FileFacility::writeText(std::int16_t fileNumber, std::string_view bytes, bool endOfLine) {
  FileBlock& block = blockFor(fileNumber, FileMode::WriteLines);
  auto append = [&](std::string_view piece) {
    while (!piece.empty()) {
      if (block.position == static_cast<std::int16_t>(FileBlock::kBufferSize)) handOver(block);
      const std::size_t room = FileBlock::kBufferSize - static_cast<std::size_t>(block.position);
      const std::size_t count = std::min(room, piece.size());
      std::copy_n(reinterpret_cast<const std::byte*>(piece.data()), count,
                  block.buffer.begin() + static_cast<std::ptrdiff_t>(block.position));
      block.position = static_cast<std::int16_t>(static_cast<std::size_t>(block.position) + count);
      piece.remove_prefix(count);
    }
  };
  append(bytes);
  if (endOfLine) append("\r\n");
}

void FileFacility::handOver(FileBlock& block) {
  if (block.cutPending) {
    const host::HostError cut = block.rewrite->truncate();
    if (cut.failed()) hostFailure(cut, HostStep::Write);
    block.cutPending = false;
  }
  if (block.position == 0) return;
  const auto waiting = std::span(block.buffer).first(static_cast<std::size_t>(block.position));
  const auto written = block.rewrite->write(waiting);
  if (written.ok() && written.value == waiting.size()) {
    block.position = 0;
    return;
  }
  if (written.ok() || meansMediumFull(written.error.failure)) {
    // The medium took less than it was handed: the file is closed at once
    // and keeps what it took. The host's words, when it gave any, go with it.
    closeHost();
    throw RunError(ErrorNumber::DiskFull, written.ok() ? std::string_view() : written.error.text);
  }
  hostFailure(written.error, HostStep::Write);
}

std::int64_t FileFacility::fileLength(std::int16_t fileNumber) {
  if (!block_ || block_->fileNumber != fileNumber || block_->mode == FileMode::WriteLines) {
    throw std::logic_error("no file read under that number");
  }
  const auto length = fileSystem_.length(block_->handle);
  if (!length.ok()) hostFailure(length.error, HostStep::Read);
  return length.value;
}

void FileFacility::readFailed(const host::HostError& error) { hostFailure(error, HostStep::Read); }

void FileFacility::close(std::int16_t fileNumber) {
  if (!block_ || block_->fileNumber != fileNumber) return;
  // However closing ends, the host file is closed (a new file that was not
  // finished is dropped) and the number freed; a short write has done so
  // already.
  ScopeGuard closeOnExit([this] { closeHost(); });
  if (block_->mode != FileMode::WriteLines) {
    closeOnExit.dismiss();
    const host::HostError closed = closeHost();
    if (closed.failed()) hostFailure(closed, HostStep::Read);
    return;
  }
  handOver(*block_);
  const host::HostError synced = block_->rewrite->sync();
  if (synced.failed()) hostFailure(synced, HostStep::Write);
  closeOnExit.dismiss();
  const host::HostError finished = block_->rewrite->finish();
  discardBlock();
  if (finished.failed()) hostFailure(finished, HostStep::Write);
}

host::HostError FileFacility::closeHost() noexcept {
  if (!block_) return {};
  host::HostError closed;
  if (block_->mode == FileMode::WriteLines) {
    block_->rewrite.reset();
  } else {
    closed = fileSystem_.close(block_->handle);
  }
  discardBlock();
  return closed;
}

void FileFacility::closeAll() {
  if (block_) close(block_->fileNumber);
}

void FileFacility::closeAllAfterFailure() {
  if (!block_) return;
  // Nothing more is handed over to a file being written: a failure that
  // came from the host would only be met again, or cut the old screen.
  if (block_->mode == FileMode::WriteLines) {
    closeHost();
    return;
  }
  close(block_->fileNumber);
}

void FileFacility::discardBlock() noexcept {
  if (!block_) return;
  block_.reset();
  text::currentPool().give(kBlockCharge);
}

}  // namespace kestrl::files
