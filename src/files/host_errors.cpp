/*
 * Turns a failed host call into a run-time error number by table lookup. The kind of failure picks
 * a row of one constexpr table, and the step at which the call was made picks the column, so the
 * same failure can give different errors when opening, reading and writing. The row is found by
 * the numeric value of the kind, which holds only while rows and enumerators stand in the same
 * order; a compile-time check keeps them so. A separate predicate picks out the failures that the
 * table turns into a full disk on writing.
 */
#include "files/host_errors.h"

#include <array>
#include <cstddef>

namespace kestrl::files {

namespace {

using E = ErrorNumber;
using F = host::HostFailure;

// Rows are filled by position and the five error fields share one type, so swapping two fields
// without swapping the table's columns would still compile and give wrong errors.
struct HostErrorRow {
  // Read only by the compile-time order check; the lookup goes by position alone.
  F failure;
  E openReadLines;
  E openWriteLines;
  E openRecords;
  E read;
  E write;
};

// Every kind of host failure, in the order of HostFailure, and what it
// becomes at each step.
// clang-format off
constexpr std::array<HostErrorRow, 23> kHostErrors = {{
    // failure           ReadLines open         WriteLines open        Records open           read                   write
    {F::None,             E::FileNotFound,        E::TooManyFiles,        E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {F::NotFound,         E::FileNotFound,        E::PathNotFound,        E::PathNotFound,        E::PathFileAccessError, E::PathFileAccessError},
    {F::PathNotFound,     E::PathNotFound,        E::PathNotFound,        E::PathNotFound,        E::PathFileAccessError, E::PathFileAccessError},
    {F::Loop,             E::PathNotFound,        E::PathNotFound,        E::PathNotFound,        E::PathFileAccessError, E::PathFileAccessError},
    {F::AccessRefused,    E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {F::NotRegularFile,   E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {F::ReadOnlyMedium,   E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {F::Busy,             E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {F::WouldBlock,       E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {F::UnsafeLink,       E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {F::UnsafeDirectory,  E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied,    E::PermissionDenied},
    {F::TooManyOpenFiles, E::FileNotFound,        E::TooManyFiles,        E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
    {F::MediumFull,       E::FileNotFound,        E::TooManyFiles,        E::TooManyFiles,        E::PathFileAccessError, E::DiskFull},
    {F::FileTooLarge,     E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::DiskFull},
    {F::IoError,          E::DeviceIoError,       E::DeviceIoError,       E::DeviceIoError,       E::DeviceIoError,       E::DeviceFault},
    {F::NoSuchDevice,     E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable,   E::DeviceUnavailable},
    {F::NotReady,         E::DiskNotReady,        E::DiskNotReady,        E::DiskNotReady,        E::DiskNotReady,        E::DiskNotReady},
    {F::UnknownMedium,    E::DiskMediaError,      E::DiskMediaError,      E::DiskMediaError,      E::DiskMediaError,      E::DiskMediaError},
    {F::NameTooLong,      E::BadFileName,         E::BadFileName,         E::BadFileName,         E::PathFileAccessError, E::PathFileAccessError},
    {F::InvalidName,      E::BadFileName,         E::BadFileName,         E::BadFileName,         E::PathFileAccessError, E::PathFileAccessError},
    {F::OutOfMemory,      E::OutOfMemory,         E::OutOfMemory,         E::OutOfMemory,         E::DeviceIoError,       E::DeviceIoError},
    {F::BadData,          E::BadFileMode,         E::BadFileMode,         E::BadFileMode,         E::BadFileMode,         E::BadFileMode},
    // anything else: what the failure table gives for "a reason not named"
    {F::Other,            E::FileNotFound,        E::TooManyFiles,        E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError},
}};
// clang-format on

constexpr bool rowsFollowTheKinds() {
  // Compares each row's kind with its index: MediumFull is enumerator 12 and so must stand in row
  // 12. If the array is enlarged without a new row, the last element is zero-filled, its kind
  // reads as None (0), and the check fails.
  for (std::size_t i = 0; i < kHostErrors.size(); ++i) {
    if (static_cast<std::size_t>(kHostErrors[i].failure) != i) return false;
  }
  return true;
}
static_assert(rowsFollowTheKinds(), "one row per HostFailure, in its order");

}  // namespace

// The row comes straight from the enumerator's value with no bounds check, so `failure` must be
// one of the named kinds. MediumFull, for example, gives DiskFull at Write but TooManyFiles at
// OpenWriteLines. None has a row too, so a call without a failure still yields an error number;
// callers test for failure first.
ErrorNumber errorForHost(host::HostFailure failure, HostStep step) {
  const HostErrorRow& row = kHostErrors[static_cast<std::size_t>(failure)];
  switch (step) {
    case HostStep::OpenReadLines:
      return row.openReadLines;
    case HostStep::OpenWriteLines:
      return row.openWriteLines;
    case HostStep::OpenRecords:
      return row.openRecords;
    case HostStep::Read:
      return row.read;
    case HostStep::Write:
      return row.write;
  }
  // Reached only with a `step` outside the enumerators, since each case above returns; such a
  // value gets the read column.
  return row.read;
}

// These two kinds are exactly the rows with DiskFull in the write column, so a change to either
// place needs the other checked. The step is not asked for: the answer is the same for a failure
// met while opening.
bool meansMediumFull(host::HostFailure failure) {
  return failure == F::MediumFull || failure == F::FileTooLarge;
}

}  // namespace kestrl::files
