/*
 * Fills gaps among descriptors 0 to 2 in ascending order, leaving those already open untouched.
 */
#include "linux/linux_process.h"

#include <fcntl.h>
#include <unistd.h>

namespace kestrl::linux {

void keepStandardDescriptorsOpen() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) < 0) {
      const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
      // open returns the lowest free number, normally the gap itself, which must then not be
      // closed.
      if (opened >= 0 && opened != descriptor) {
        ::dup2(opened, descriptor);
        ::close(opened);
      }
    }
  }
}

}  // namespace kestrl::linux
