#include "host/linux_errors.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace kestrl::host {

namespace {

// Every Linux error that the file facility tells apart; all others are Other.
constexpr std::pair<int, HostFailure> kKinds[] = {
    {ENOENT, HostFailure::NotFound},
    {ENOTDIR, HostFailure::PathNotFound},
    {ELOOP, HostFailure::Loop},
    {EACCES, HostFailure::AccessRefused},
    {EPERM, HostFailure::AccessRefused},
    {EISDIR, HostFailure::NotRegularFile},
    {EROFS, HostFailure::ReadOnlyMedium},
    {ETXTBSY, HostFailure::Busy},
    {EAGAIN, HostFailure::WouldBlock},
    {EMFILE, HostFailure::TooManyOpenFiles},
    {ENFILE, HostFailure::TooManyOpenFiles},
    {ENOSPC, HostFailure::MediumFull},
    {EDQUOT, HostFailure::MediumFull},
    {EFBIG, HostFailure::FileTooLarge},
    {EIO, HostFailure::IoError},
    {ENXIO, HostFailure::NoSuchDevice},
    {ENODEV, HostFailure::NoSuchDevice},
    {ENOMEDIUM, HostFailure::NotReady},
    {EMEDIUMTYPE, HostFailure::UnknownMedium},
    {ENAMETOOLONG, HostFailure::NameTooLong},
    {ENOMEM, HostFailure::OutOfMemory},
};

}  // namespace

HostError hostErrorFor(int errorCode) {
  HostFailure failure = HostFailure::Other;
  for (const auto& [code, kind] : kKinds) {
    if (code == errorCode) failure = kind;
  }
  // strerrordesc_np gives the untranslated description from static storage,
  // which the error may carry for as long as it lives.
  const char* text = ::strerrordesc_np(errorCode);
  return HostError{failure, text != nullptr ? text : "Unknown error"};
}

HostError lastHostError() { return hostErrorFor(errno); }

}  // namespace kestrl::host
