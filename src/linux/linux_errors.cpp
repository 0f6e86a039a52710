#include "linux/linux_errors.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace kestrl::linux {

namespace {

// Every Linux error that the file facility tells apart; all others are Other.
constexpr std::pair<int, host::HostFailure> kKinds[] = {
    {ENOENT, host::HostFailure::NotFound},
    {ENOTDIR, host::HostFailure::PathNotFound},
    {ELOOP, host::HostFailure::Loop},
    {EACCES, host::HostFailure::AccessRefused},
    {EPERM, host::HostFailure::AccessRefused},
    {EISDIR, host::HostFailure::NotRegularFile},
    {EROFS, host::HostFailure::ReadOnlyMedium},
    {ETXTBSY, host::HostFailure::Busy},
    {EAGAIN, host::HostFailure::WouldBlock},
    {EMFILE, host::HostFailure::TooManyOpenFiles},
    {ENFILE, host::HostFailure::TooManyOpenFiles},
    {ENOSPC, host::HostFailure::MediumFull},
    {EDQUOT, host::HostFailure::MediumFull},
    {EFBIG, host::HostFailure::FileTooLarge},
    {EIO, host::HostFailure::IoError},
    {ENXIO, host::HostFailure::NoSuchDevice},
    {ENODEV, host::HostFailure::NoSuchDevice},
    {ENOMEDIUM, host::HostFailure::NotReady},
    {EMEDIUMTYPE, host::HostFailure::UnknownMedium},
    {ENAMETOOLONG, host::HostFailure::NameTooLong},
    {ENOMEM, host::HostFailure::OutOfMemory},
};

}  // namespace

host::HostError hostErrorFor(int errorCode) {
  host::HostFailure failure = host::HostFailure::Other;
  for (const auto& [code, kind] : kKinds) {
    if (code == errorCode) failure = kind;
  }
  // strerrordesc_np gives the untranslated description from static storage,
  // which the error may carry for as long as it lives.
  const char* text = ::strerrordesc_np(errorCode);
  return host::HostError{failure, text != nullptr ? text : "Unknown error"};
}

host::HostError lastHostError() { return hostErrorFor(errno); }

}  // namespace kestrl::linux
