/*
 * Translates host errno values into run-time error numbers, according to the step during which the
 * host failed. A table holds a row per errno and a column per step; errorForHost picks the row,
 * then the column, and uses a catch-all row for codes the table does not hold. The two predicates
 * bypass the table and classify the raw errno, so callers must pass them the host's code, not the
 * translated number.
 */
#include "text/host_errors.h"

#include <cerrno>

namespace kestrl {

namespace {

using E = ErrorNumber;

// The table rows fill these fields by position. The error columns share one type, so reordering
// them here without reordering every row and kOtherHostError would still compile and give wrong
// errors.
struct HostErrorRow {
  int hostError;
  E openReadLines;
  E openWriteLines;
  E openRecords;
  E read;
  E write;
};

// Every host error the file facility tells apart, and what it becomes.
// clang-format off
constexpr HostErrorRow kHostErrors[] = {
    // hostError     ReadLines open         WriteLines open        Records open           read                   write
    {ENOENT,       E::FileNotFound,        E::PathNotFound,        E::PathNotFound,        E::PathFileAccessError, E::PathFileAccessError},
    {ENOTDIR,      E::PathNotFound,        E::PathNotFound,        E::PathNotFound,        E::PathFileAccessError, E::PathFileAccessError},
    {ELOOP,        E::PathNotFound,        E::PathNotFound,        E::PathNotFound,        E::PathFileAccessError, E::PathFileAccessError},
    {EACCES,       E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {EPERM,        E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {EISDIR,       E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {EROFS,        E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {ETXTBSY,      E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {EAGAIN,       E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {EMFILE,       E::FileNotFound,        E::TooManyFiles,        E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {ENFILE,       E::FileNotFound,        E::TooManyFiles,        E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {ENOSPC,       E::FileNotFound,        E::TooManyFiles,        E::TooManyFiles,        E::PathFileAccessError, E::DiskFull},
    {EDQUOT,       E::FileNotFound,        E::TooManyFiles,        E::TooManyFiles,        E::PathFileAccessError, E::DiskFull},
    {EFBIG,        E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::DiskFull},
    {EIO,          E::DeviceIoError,       E::DeviceIoError,       E::DeviceIoError,       E::DeviceIoError,       E::DeviceFault},
    {ENXIO,        E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable},
    {ENODEV,       E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable},
    {ENOMEDIUM,    E::DiskNotReady,        E::DiskNotReady,        E::DiskNotReady,        E::DiskNotReady,        E::DiskNotReady},
    {EMEDIUMTYPE,  E::DiskMediaError,      E::DiskMediaError,      E::DiskMediaError,      E::DiskMediaError,      E::DiskMediaError},
    {ENAMETOOLONG, E::BadFileName,         E::BadFileName,         E::BadFileName,         E::PathFileAccessError, E::PathFileAccessError},
    {ENOMEM,       E::OutOfMemory,         E::OutOfMemory,         E::OutOfMemory,         E::DeviceIoError,       E::DeviceIoError},
};
// clang-format on

// Anything else: what the failure table gives for "a reason not named".
constexpr HostErrorRow kOtherHostError = {0,
                                          E::FileNotFound,
                                          E::TooManyFiles,
                                          E::PathFileAccessError,
                                          E::PathFileAccessError,
                                          E::PathFileAccessError};

}  // namespace

// The same errno can differ by step: ENOSPC gives DiskFull on a write but FileNotFound when
// opening to read lines.
ErrorNumber errorForHost(int hostError, HostStep step) {
  // Starting at the catch-all row keeps the pointer valid when no row matches.
  const HostErrorRow* row = &kOtherHostError;
  for (const HostErrorRow& candidate : kHostErrors) {
    if (candidate.hostError == hostError) row = &candidate;
  }
  switch (step) {
    case HostStep::OpenReadLines:
      return row->openReadLines;
    case HostStep::OpenWriteLines:
      return row->openWriteLines;
    case HostStep::OpenRecords:
      return row->openRecords;
    case HostStep::Read:
      return row->read;
    case HostStep::Write:
      return row->write;
  }
  // Reached only if `step` holds none of the named values. With no default in the switch,
  // compilers can warn when a new step lacks a case.
  return row->read;
}

// The translated number could not answer this: EROFS becomes PermissionDenied, but so does
// ETXTBSY, which is not a refusal here.
bool isAccessRefusal(int hostError) {
  return hostError == EACCES || hostError == EPERM || hostError == EROFS;
}

// These are the codes that the table's write column turns into DiskFull; a change to one needs the
// same change to the other.
bool meansMediumFull(int hostError) {
  return hostError == ENOSPC || hostError == EDQUOT || hostError == EFBIG;
}

}  // namespace kestrl
