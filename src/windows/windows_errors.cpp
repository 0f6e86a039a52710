/*
 * Translates Windows error codes into the host's failure kinds by searching a fixed table, with a
 * general answer for codes not listed. The file system code calls lastHostError directly after a
 * failed call, or saves the code and passes it to hostErrorFor when other calls come in between.
 * Some of its decisions rest on the kind returned, so changing a row can change behaviour as well
 * as wording.
 */
#include "windows/windows_errors.h"

namespace kestrl::windows {

namespace {

using F = host::HostFailure;

// Not named by every version of the MinGW-w64 headers.
constexpr DWORD kDiskQuotaExceeded = 1295;

// One row of the table. Several codes may share a failure kind, as ERROR_HANDLE_DISK_FULL and
// ERROR_DISK_FULL both give MediumFull, yet each keeps its own text.
struct Kind {
  DWORD code;
  // openRewrite tests this for AccessRefused, which comes from ERROR_ACCESS_DENIED alone, to
  // decide whether to write an existing file in place when no temporary can be made.
  F failure;
  const char* text;  // Windows' own words for the code
};

// Every Windows error that the file facility tells apart; all others are
// Other. The same error numbers as on Linux follow from the same kinds.
constexpr Kind kKinds[] = {
    {ERROR_FILE_NOT_FOUND, F::NotFound, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, F::PathNotFound, "The system cannot find the path specified."},
    {ERROR_DIRECTORY, F::PathNotFound, "The directory name is invalid."},
    {ERROR_INVALID_DRIVE, F::NoSuchDevice, "The system cannot find the drive specified."},
    {ERROR_TOO_MANY_OPEN_FILES, F::TooManyOpenFiles, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, F::AccessRefused, "Access is denied."},
    {ERROR_NOT_ENOUGH_MEMORY, F::OutOfMemory, "Not enough memory resources are available."},
    {ERROR_OUTOFMEMORY, F::OutOfMemory, "Not enough memory resources are available."},
    {ERROR_WRITE_PROTECT, F::ReadOnlyMedium, "The media is write protected."},
    {ERROR_BAD_UNIT, F::NoSuchDevice, "The system cannot find the device specified."},
    {ERROR_NOT_READY, F::NotReady, "The device is not ready."},
    {ERROR_CRC, F::IoError, "Data error (cyclic redundancy check)."},
    {ERROR_SEEK, F::IoError, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_SECTOR_NOT_FOUND, F::IoError, "The drive cannot find the sector requested."},
    {ERROR_WRITE_FAULT, F::IoError, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, F::IoError, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, F::IoError, "A device attached to the system is not functioning."},
    {ERROR_IO_DEVICE, F::IoError,
     "The request could not be performed because of an I/O device error."},
    {ERROR_SHARING_VIOLATION, F::Busy,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, F::WouldBlock,
     "The process cannot access the file because another process has locked a portion of the "
     "file."},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, F::Busy, "Unable to remove the file to be replaced."},
    {ERROR_HANDLE_DISK_FULL, F::MediumFull, "The disk is full."},
    {ERROR_DISK_FULL, F::MediumFull, "There is not enough space on the disk."},
    {kDiskQuotaExceeded, F::MediumFull, "Disk quota exceeded."},
    {ERROR_FILE_TOO_LARGE, F::FileTooLarge,
     "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_DEV_NOT_EXIST, F::NoSuchDevice,
     "The specified network resource or device is no longer available."},
    {ERROR_BAD_NETPATH, F::NoSuchDevice, "The network path was not found."},
    {ERROR_BAD_NET_NAME, F::NoSuchDevice, "The network name cannot be found."},
    {ERROR_INVALID_NAME, F::InvalidName,
     "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_BAD_PATHNAME, F::InvalidName, "The specified path is invalid."},
    {ERROR_FILENAME_EXCED_RANGE, F::NameTooLong, "The filename or extension is too long."},
    {ERROR_BUFFER_OVERFLOW, F::NameTooLong, "The file name is too long."},
    {ERROR_UNRECOGNIZED_MEDIA, F::UnknownMedium,
     "The disk media is not recognized. It may not be formatted."},
    {ERROR_CANT_RESOLVE_FILENAME, F::Loop,
     "The name of the file cannot be resolved by the system."},
};

}  // namespace

host::HostError hostErrorFor(DWORD errorCode) {
  // Each code stands in the table once, so the order of the rows does not affect the result.
  for (const Kind& kind : kKinds) {
    if (kind.code == errorCode) return {kind.failure, kind.text};
  }
  // ERROR_SUCCESS is not in the table either and would come out as a failure here, so call this
  // only after something has failed.
  return {F::Other, "Unknown error"};
}

// The last error belongs to the calling thread and later API calls may overwrite it, so nothing,
// not even closing a handle, should come between the failure and this call.
host::HostError lastHostError() { return hostErrorFor(::GetLastError()); }

}  // namespace kestrl::windows
