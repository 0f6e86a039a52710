// Holds a file open sharing only reading (with "write": reading and
// writing, but not deleting), as a board showing a display screen to a
// caller may, for a given number of milliseconds; says "held" on its
// standard output once it has the file.
//   kestrl_hold_open FILE MILLISECONDS [write]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && !(argc == 4 && std::wcscmp(argv[3], L"write") == 0)) return 2;
  const DWORD share = argc == 4 ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
  HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::puts("held");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  ::CloseHandle(file);
  return 0;
}
