#include "windows_terminal/windows_terminal.h"

#include "windows/windows_text.h"
#include "windows/windows_undo.h"

namespace kestrl::windows {

namespace {

bool isConsole(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// Everything put back when the run ends, however it ends.
struct ConsoleUndo {
  SRWLOCK lock = SRWLOCK_INIT;
  bool armed = false;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  bool haveInputMode = false;
  bool haveOutputMode = false;
  std::wstring restoreText;  // cursor shown, colours reset
};
ConsoleUndo undo;

void writeConsole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD wrote = 0;
    const auto chunk = static_cast<DWORD>(text.size() < 8192 ? text.size() : 8192);
    if (!::WriteConsoleW(console, text.data(), chunk, &wrote, nullptr) || wrote == 0) return;
    text.remove_prefix(wrote);
  }
}

void writeFile(HANDLE handle, std::string_view bytes) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD wrote = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
        wrote == 0) {
      return;
    }
    bytes.remove_prefix(wrote);
  }
}

// Puts the console back; called at the end of the run and from the
// console's control thread when the process is being ended.
void restoreConsole(bool writeRestoreText) {
  ::AcquireSRWLockExclusive(&undo.lock);
  if (undo.armed) {
    if (writeRestoreText && !undo.restoreText.empty()) writeConsole(undo.output, undo.restoreText);
    if (undo.haveOutputMode) ::SetConsoleMode(undo.output, undo.outputMode);
    if (undo.haveInputMode) ::SetConsoleMode(undo.input, undo.inputMode);
    undo.armed = false;
  }
  ::ReleaseSRWLockExclusive(&undo.lock);
}

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;  // the run goes on
    default:
      // The console is closing, the user logging off, the system shutting
      // down: the process ends after this.
      undoTemporary();
      restoreConsole(true);
      return FALSE;
  }
}

bool isModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowsTerminal::WindowsTerminal()
    : input_(::GetStdHandle(STD_INPUT_HANDLE)),
      output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
      error_(::GetStdHandle(STD_ERROR_HANDLE)) {
  DWORD mode = 0;
  inputConsole_ = isConsole(input_, mode);
  errorConsole_ = isConsole(error_, mode);
  outputConsole_ = isConsole(output_, mode);
  if (outputConsole_) {
    // Whether the console has a virtual terminal mode: it takes the mode.
    const DWORD before = mode;
    outputTakesEscapes_ = ::SetConsoleMode(
        output_, before | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    if (outputTakesEscapes_) ::SetConsoleMode(output_, before);
  }
}

WindowsTerminal::~WindowsTerminal() {
  if (running_) endRun();
}

void WindowsTerminal::writeOut(std::string_view bytes) {
  if (outputConsole_) {
    writeConsole(output_, wideOf(bytes));
  } else {
    writeFile(output_, bytes);
  }
}

void WindowsTerminal::writeError(std::string_view bytes) {
  if (errorConsole_) {
    writeConsole(error_, wideOf(bytes));
  } else {
    writeFile(error_, bytes);
  }
}

void WindowsTerminal::writeControllingTerminal(std::string_view bytes) {
  HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (::GetConsoleMode(console, &mode) &&
      ::SetConsoleMode(console,
                       mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    writeConsole(console, wideOf(bytes));
    ::SetConsoleMode(console, mode);
  }
  ::CloseHandle(console);
}

void WindowsTerminal::beginRun(std::string_view restoreBytes) {
  ::AcquireSRWLockExclusive(&undo.lock);
  undo.input = input_;
  undo.output = output_;
  undo.haveInputMode = inputConsole_ && ::GetConsoleMode(input_, &undo.inputMode);
  undo.haveOutputMode = outputConsole_ && ::GetConsoleMode(output_, &undo.outputMode);
  undo.restoreText = outputConsole_ ? wideOf(restoreBytes) : std::wstring();
  undo.armed = true;
  ::ReleaseSRWLockExclusive(&undo.lock);

  ::SetConsoleCtrlHandler(onControl, TRUE);
  // Typed keys are neither echoed nor gathered into lines; Ctrl-C comes as a
  // key, Ctrl-Break to the handler, which ignores it. A change of the
  // buffer's size comes as an input record, which wakes the key wait.
  if (undo.haveInputMode) {
    ::SetConsoleMode(input_,
                     (undo.inputMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT |
                                                           ENABLE_PROCESSED_INPUT)) |
                         ENABLE_WINDOW_INPUT);
  }
  if (undo.haveOutputMode && outputTakesEscapes_) {
    ::SetConsoleMode(
        output_, undo.outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  seenSize_ = size();
  resizePending_ = false;
  nextLook_ = ::GetTickCount64() + kLookEveryMilliseconds;
  running_ = true;
}

host::TerminalSize WindowsTerminal::size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!outputConsole_ || !::GetConsoleScreenBufferInfo(output_, &info)) return {};
  return {info.srWindow.Bottom - info.srWindow.Top + 1,
          info.srWindow.Right - info.srWindow.Left + 1};
}

void WindowsTerminal::lookAtSize() {
  nextLook_ = ::GetTickCount64() + kLookEveryMilliseconds;
  const host::TerminalSize now = size();
  if (now == seenSize_) return;
  seenSize_ = now;
  resizePending_ = true;
}

bool WindowsTerminal::resized() {
  if (!running_) return false;
  if (!resizePending_ && ::GetTickCount64() >= nextLook_) lookAtSize();
  const bool pending = resizePending_;
  resizePending_ = false;
  return pending;
}

void WindowsTerminal::endRun() {
  if (!running_) return;
  running_ = false;
  restoreConsole(false);
  ::SetConsoleCtrlHandler(onControl, FALSE);
}

bool WindowsTerminal::consoleOfItsOwn() {
  DWORD processes[2]{};
  return ::GetConsoleProcessList(processes, 2) == 1;
}

void WindowsTerminal::waitForKey(const std::function<void()>& onResize) {
  auto keepUp = [&] {
    if (running_) lookAtSize();
    if (resizePending_) onResize();
  };
  // The pause: what is typed meanwhile is dropped after it, so the input
  // cannot wake it; the window's size is looked at as it goes.
  for (DWORD paused = 0; paused < kKeyWaitPauseMilliseconds; paused += kLookEveryMilliseconds) {
    ::Sleep(kLookEveryMilliseconds);
    keepUp();
  }
  if (!inputConsole_) return;
  ::FlushConsoleInputBuffer(input_);
  // Woken by an input record (a key, a change of the buffer's size), and
  // every tenth of a second for a change of the window alone, which the
  // console tells no record of.
  for (;;) {
    const DWORD woken = ::WaitForSingleObject(input_, kLookEveryMilliseconds);
    keepUp();
    if (woken == WAIT_TIMEOUT) continue;
    if (woken != WAIT_OBJECT_0) return;
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input_, &record, 1, &got)) return;
    if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  // The key's release, and anything typed with it, is not left for the
  // shell.
  ::Sleep(100);
  ::FlushConsoleInputBuffer(input_);
}

}  // namespace kestrl::windows
