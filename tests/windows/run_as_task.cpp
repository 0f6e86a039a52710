// Stands in for schtasks /create where wine's own parses only a task's XML:
// says each argument it was given on a line of its own, then runs the
// command of /tr as the Task Scheduler runs a task's action (the command
// line as written, from the system directory) and says the task's result.
//   schtasks.exe ... /tr COMMAND ...
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void say(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  std::printf("%s\n", bytes.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* command = nullptr;
  for (int i = 1; i < argc; ++i) {
    say(argv[i]);
    if (std::wcscmp(argv[i], L"/tr") == 0 && i + 1 < argc) command = argv[i + 1];
  }
  std::fflush(stdout);
  if (command == nullptr) return 2;

  wchar_t directory[MAX_PATH];
  if (::GetSystemDirectoryW(directory, MAX_PATH) == 0) return 2;
  std::wstring line = command;  // CreateProcessW may write into it
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory, &start,
                        &process))
    return 3;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD result = 0;
  ::GetExitCodeProcess(process.hProcess, &result);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  std::printf("result %lu\n", static_cast<unsigned long>(result));
  return 0;
}
