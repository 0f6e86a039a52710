// The least a scan of a user file can cost: open it, read every whole
// 256-byte record with one positioned read into one buffer, and nothing
// else. kestrl's whole run is measured against this.
//
//   floor FILE

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int file = ::open(argv[1], O_RDONLY);
  struct stat status {};
  if (file < 0 || ::fstat(file, &status) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  char record[256];
  const long long records = status.st_size / 256;
  for (long long r = 0; r < records; ++r) {
    if (::pread(file, record, sizeof record, r * 256) < 0) {
      std::perror(argv[1]);
      return 1;
    }
  }
  return ::close(file) == 0 ? 0 : 1;
}
