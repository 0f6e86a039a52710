/*
 * Checks that Linux error codes are sorted into the host-neutral failure kinds and that each error
 * carries the system's text for its code.
 */
#include "linux/linux_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace kestrl::linux {
namespace {

TEST(LinuxErrors, EachErrorCodeIsSortedIntoItsKind) {
  using F = host::HostFailure;
  // Several codes may share a kind, such as EACCES and EPERM. Codes without a kind of their own
  // become Other; that includes EBUSY, and only ETXTBSY gives Busy.
  const std::vector<std::pair<int, F>> cases = {
      {ENOENT, F::NotFound},
      {ENOTDIR, F::PathNotFound},
      {ELOOP, F::Loop},
      {EACCES, F::AccessRefused},
      {EPERM, F::AccessRefused},
      {EISDIR, F::NotRegularFile},
      {EROFS, F::ReadOnlyMedium},
      {ETXTBSY, F::Busy},
      {EAGAIN, F::WouldBlock},
      {EMFILE, F::TooManyOpenFiles},
      {ENFILE, F::TooManyOpenFiles},
      {ENOSPC, F::MediumFull},
      {EDQUOT, F::MediumFull},
      {EFBIG, F::FileTooLarge},
      {EIO, F::IoError},
      {ENXIO, F::NoSuchDevice},
      {ENODEV, F::NoSuchDevice},
      {ENOMEDIUM, F::NotReady},
      {EMEDIUMTYPE, F::UnknownMedium},
      {ENAMETOOLONG, F::NameTooLong},
      {ENOMEM, F::OutOfMemory},
      {EINVAL, F::Other},
      {ESPIPE, F::Other},
      {EBADF, F::Other},
      {EBUSY, F::Other},
  };
  for (const auto& [code, kind] : cases) {
    const host::HostError error = hostErrorFor(code);
    EXPECT_EQ(error.failure, kind) << std::strerror(code);
    EXPECT_EQ(error.text, std::strerror(code));
  }
  // For a code the system does not know, the text is this fixed one, without the number.
  EXPECT_EQ(hostErrorFor(100000).text, "Unknown error");
}

}  // namespace
}  // namespace kestrl::linux
