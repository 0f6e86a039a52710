/*
 * Runs the Windows host file system against real files, with the Windows API as the second
 * witness: what the host writes is read back through the API, and what it reads was put there
 * through the API. The fixture gives each test its own directory and makes it the working
 * directory, so relative names land there as well. Tests call the host directly, except where an
 * error number is wanted; those go through the file facility, which turns a host failure into a
 * RunError. Checks that wine or a volume without short names cannot meet are skipped at run time,
 * so a pass there covers less.
 */
#include "windows_files/windows_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "files/host_errors.h"
#include "text/text.h"
#include "text/text_pool.h"
#include "windows/windows_errors.h"
#include "windows/windows_text.h"
#include "windows_files/windows_rewrite.h"

namespace kestrl::windows {
namespace {

using host::HostFailure;

// Wine names itself in ntdll; some of Windows' documented behaviour it
// does not have.
bool underWine() {
  // ntdll is mapped into every Windows process, so asking for its handle loads nothing and leaves
  // nothing to free. Only wine's ntdll exports wine_get_version.
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A fresh directory under the temporary directory, the working directory
// while the test lasts; the files are made and read through the Windows API
// itself.
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  // UTF-8, spelled long and without a trailing backslash; path() puts one in before the name.
  std::string root;
  // The working directory to go back to: Windows does not remove a directory that is still a
  // process's working directory.
  std::wstring previous;
  // Declared before the scope that takes it: members are built in this order and destroyed in
  // reverse, so the pool outlives its scope.
  text::TextPool pool;
  text::ScopedTextPool scope{pool};
  WindowsFileSystem host;

  void SetUp() override {
    wchar_t temporary[MAX_PATH + 1];
    ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temporary), 0u);
    // GetTempPathW ends its path with a backslash, so "kt" follows directly. Process id and tick
    // count keep runs apart, and should a name come up twice, CreateDirectoryW fails on it and the
    // test stops instead of working in another's files.
    const std::wstring directory = std::wstring(temporary) + L"kt" +
                                   std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(::GetTickCount64());
    ASSERT_TRUE(::CreateDirectoryW(directory.c_str(), nullptr));
    // Spelled long, as the host gives the working directory (the temporary
    // directory may lie under a short name).
    root = utf8Of(longName(directory));
    wchar_t current[MAX_PATH + 1];
    ::GetCurrentDirectoryW(MAX_PATH + 1, current);
    previous = current;
    ::SetCurrentDirectoryW(directory.c_str());
  }
  // The order matters: the working directory is left first, then the tree is removed.
  void TearDown() override {
    ::SetCurrentDirectoryW(previous.c_str());
    removeTree(wideOf(root));
  }
  // Empties the directory depth first, because RemoveDirectoryW takes only an empty one. Failures
  // are passed over, so a leftover file leaves its directories behind without failing the test.
  static void removeTree(const std::wstring& directory) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        // Following "." would recurse without end, and ".." would start deleting the temporary
        // directory itself.
        if (name == L"." || name == L"..") continue;
        // The attributes are reset before deleting because DeleteFileW refuses a read-only file,
        // such as the AGES.BBS of the error number test. The directory check below uses the
        // attributes the search returned, which the reset does not touch.
        const std::wstring path = directory + L"\\" + name;
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          removeTree(path);
        } else {
          ::DeleteFileW(path.c_str());
        }
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(directory.c_str());
  }
  static std::wstring longName(const std::wstring& path) {
    wchar_t spelled[MAX_PATH + 1];
    const DWORD length = ::GetLongPathNameW(path.c_str(), spelled, MAX_PATH + 1);
    // A length of 0 is a failure, and one above MAX_PATH is the size a larger buffer would need,
    // with nothing usable in this one. Either way the path comes back as it was given.
    return length > 0 && length <= MAX_PATH ? std::wstring(spelled, length) : path;
  }
  // The short name Windows gives `name`'s last component, or nothing
  // where the volume makes none.
  std::optional<std::string> shortName(const std::string& name) const {
    wchar_t spelled[MAX_PATH + 1];
    const DWORD length = ::GetShortPathNameW(wideOf(path(name)).c_str(), spelled, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    const std::wstring whole(spelled, length);
    // Only the last component counts, since directories above it may have been shortened too.
    const std::wstring last = whole.substr(whole.find_last_of(L'\\') + 1);
    // Where no separate short name exists the call succeeds and gives the long one back, so an
    // unchanged name counts as nothing.
    if (utf8Of(last) == name) return std::nullopt;
    return utf8Of(last);
  }
  std::string path(const std::string& name) const { return root + "\\" + name; }
  void write(const std::string& name, const std::string& bytes) {
    // CREATE_ALWAYS empties a file already there, so a test can write the same name again and
    // again.
    HANDLE file = ::CreateFileW(wideOf(path(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // An ASSERT leaves only the function it stands in: after a failure here the test is marked
    // failed but its body goes on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD wrote = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    ::CloseHandle(file);
  }
  // Gives "(missing)" for any file that cannot be opened, so also for one somebody holds open for
  // writing.
  std::string read(const std::string& name) {
    HANDLE file = ::CreateFileW(wideOf(path(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    // One read of at most 65536 bytes; a longer file would come back cut. The contents compared
    // here stay far below that.
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(file);
    bytes.resize(got);
    return bytes;
  }
  // Sorted, so that a test can compare the whole listing whatever order the directory gives.
  // Comparing all of it is what shows that no helper file was left beside the screen.
  std::vector<std::string> names() {
    auto listed = host.listDirectory(root);
    EXPECT_TRUE(listed.ok());
    std::sort(listed.value.begin(), listed.value.end());
    return listed.value;
  }
  // Writes the display file anew through the host, as the file facility does.
  host::HostError rewrite(const std::string& name, const std::string& bytes) {
    // Only a refusal on opening or finishing reaches the caller; a failing write or sync is a test
    // failure at once. Finishing comes last, as it puts the written bytes in place.
    const auto opened = host.openRewrite(path(name));
    if (!opened.ok()) return opened.error;
    const auto wrote = opened.value->write(std::as_bytes(std::span(bytes)));
    EXPECT_TRUE(wrote.ok());
    EXPECT_TRUE(!opened.value->sync().failed());
    return opened.value->finish();
  }
  // Holds `name` open as a board showing it would, sharing only reading.
  HANDLE holdOpen(const std::string& name) {
    // Without FILE_SHARE_WRITE and FILE_SHARE_DELETE, Windows refuses others to write, replace or
    // delete the file for as long as this handle is open. The caller closes it.
    return ::CreateFileW(wideOf(path(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // Opens the name as file 1 and gives the error number it ends with, or nothing when the open
  // succeeds. Only record files are given a record length, 256; the line modes get 0.
  std::optional<ErrorNumber> errorOpening(const std::string& name, files::FileMode mode) {
    files::FileFacility files(host);
    try {
      files.open(text::Text(name), 1, mode, mode == files::FileMode::Records ? 256 : 0);
    } catch (const RunError& error) {
      return error.number();
    }
    files.closeAllAfterFailure();
    return std::nullopt;
  }
};

TEST_F(WindowsFileSystemTest, ReadsRecordsByPositionOnePerRecordAndListsTheDirectory) {
  std::string bytes;
  // Four records of 256 bytes and the 4 of "tail" make 1028 bytes, the last record being a short
  // one.
  for (char c : std::string("ABCD")) bytes += std::string(256, c);
  write("USERS.DAT", bytes + "tail");
  const auto opened = host.openToRead(path("USERS.DAT"));
  ASSERT_TRUE(opened.ok());
  std::array<std::byte, 256> record{};

  // Watches the same buffer that readRecords fills, so on each call its first byte belongs to the
  // record just read. Returning false at 0 bytes ends the reading.
  struct Sink final : host::RecordSink {
    explicit Sink(std::span<std::byte> into) : buffer(into) {}
    std::span<std::byte> buffer;
    std::vector<std::size_t> got;
    std::string firsts;  // each record's first byte
    bool take(std::size_t bytes) override {
      got.push_back(bytes);
      if (bytes != 0) firsts += static_cast<char>(buffer[0]);
      return bytes != 0;
    }
  };
  Sink sink(record);
  // The 256 is a byte offset, so reading starts at the second record. Up to 10 are asked for, but
  // the sink sees B, C, D, the 4 bytes of the tail and then 0 for the end: five calls, of which
  // the four with data are counted.
  const auto taken = host.readRecords(opened.value, record, 256, 10, sink);
  EXPECT_TRUE(taken.ok());
  EXPECT_EQ(taken.value, 4);
  EXPECT_EQ(sink.got, (std::vector<std::size_t>{256, 256, 256, 4, 0}));
  EXPECT_EQ(sink.firsts, "BCDt");
  Sink past(record);
  // Offset 4096 lies past the 1028 bytes: the sink is told 0 once, and nothing is taken.
  EXPECT_EQ(host.readRecords(opened.value, record, 4096, 2, past).value, 0);
  EXPECT_EQ(past.got, (std::vector<std::size_t>{0}));
  EXPECT_EQ(host.length(opened.value).value, 1028);
  EXPECT_EQ(host.kindOfHandle(opened.value).value, host::HandleKind::RegularFile);
  EXPECT_FALSE(host.close(opened.value).failed());

  ASSERT_TRUE(::CreateDirectoryW(wideOf(path("Sub Dir")).c_str(), nullptr));
  EXPECT_EQ(names(), (std::vector<std::string>{"Sub Dir", "USERS.DAT"}));
  EXPECT_EQ(host.kindOf(path("Sub Dir")).value, host::PathKind::Directory);
  // Found in lower case too, since Windows names ignore case.
  EXPECT_EQ(host.kindOf(path("users.dat")).value, host::PathKind::RegularFile);
  // A missing directory on the way is an answer, Missing, and not a failure.
  EXPECT_EQ(host.kindOf(path("NONE\\X")).value, host::PathKind::Missing);
  EXPECT_TRUE(host.kindOf(path("NONE\\X")).ok());
}

TEST_F(WindowsFileSystemTest, ReplacesTheScreenWholeKeepingItsAttributesAndLeavesNothingBeside) {
  EXPECT_FALSE(rewrite("AGES.BBS", "first").failed());  // new: moved into place
  EXPECT_EQ(read("AGES.BBS"), "first");
  ASSERT_TRUE(::SetFileAttributesW(wideOf(path("AGES.BBS")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  // A reader that lets others delete (as the board's viewer may) does not
  // stop the replace, and keeps reading the old bytes.
  HANDLE reader = ::CreateFileW(wideOf(path("AGES.BBS")).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(rewrite("AGES.BBS", "second, longer").failed());
  ::CloseHandle(reader);
  EXPECT_EQ(read("AGES.BBS"), "second, longer");
  // ReplaceFileW gives the new file the old one's attributes; wine's (8.0)
  // does not.
  const DWORD attributes = ::GetFileAttributesW(wideOf(path("AGES.BBS")).c_str());
  if (!underWine()) {
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"AGES.BBS"}));

  // Abandoned: the old file stays, the new one is gone.
  auto opened = host.openRewrite(path("AGES.BBS"));
  ASSERT_TRUE(opened.ok());
  // Not in place means that the new bytes are gathered beside the old screen, which is why
  // dropping them can leave it whole.
  EXPECT_FALSE(opened.value->inPlace());
  const std::string partial = "partial";
  opened.value->write(std::as_bytes(std::span(partial)));
  // Destroying the writer without finish() is what abandons the screen.
  opened.value.reset();
  EXPECT_EQ(read("AGES.BBS"), "second, longer");
  EXPECT_EQ(names(), (std::vector<std::string>{"AGES.BBS"}));
}

// Written in place, the screen goes over the old file from its start, the
// old one's longer tail cut, whether or not the old bytes can be read back.
TEST_F(WindowsFileSystemTest, AScreenWrittenOverTheOldFileLeavesTheNewScreenAlone) {
  // The old contents are longer than the new 1300 bytes (3000), shorter (3) or empty.
  // GENERIC_WRITE alone gives a handle through which the old bytes cannot be read.
  struct Case {
    std::string old;
    DWORD access;
  };
  const std::string screen(1300, 'n');
  for (const Case& c : {Case{std::string(3000, 'o'), GENERIC_READ | GENERIC_WRITE},
                        Case{"old", GENERIC_READ | GENERIC_WRITE}, Case{"", GENERIC_WRITE},
                        Case{std::string(3000, 'o'), GENERIC_WRITE}}) {
    // Written anew for each case, as the case before left the new screen in the file.
    write("AGES.BBS", c.old);
    HANDLE file = ::CreateFileW(wideOf(path("AGES.BBS")).c_str(), c.access, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(writeOver(file, screen).failed()) << c.old.size();
    ::CloseHandle(file);
    EXPECT_EQ(read("AGES.BBS"), screen) << c.old.size();
  }
}

TEST_F(WindowsFileSystemTest, AScreenHeldByAnotherIsTriedAgainThenRefusedWith70AndStaysWhole) {
  write("AGES.BBS", "old screen");
  HANDLE held = holdOpen("AGES.BBS");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  const host::HostError refused = rewrite("AGES.BBS", "new screen");
  const auto waited = std::chrono::steady_clock::now() - start;
  // Windows may report the holder as a sharing or as a lock violation; whichever it was must come
  // out as the same error number below.
  EXPECT_TRUE(refused.failure == HostFailure::Busy || refused.failure == HostFailure::WouldBlock)
      << refused.text;
  EXPECT_EQ(files::errorForHost(refused.failure, files::HostStep::OpenWriteLines),
            ErrorNumber::PermissionDenied);
  // A lower bound only: the time covers the whole rewrite, which must not give up before the retry
  // time is over.
  EXPECT_GE(waited, std::chrono::milliseconds(WindowsRewrite::kHeldRetryMilliseconds));
  ::CloseHandle(held);
  EXPECT_EQ(read("AGES.BBS"), "old screen");
  EXPECT_EQ(names(), (std::vector<std::string>{"AGES.BBS"}));

  // Let go within the retry time: the screen is replaced.
  held = holdOpen("AGES.BBS");
  // The 400 milliseconds must stay below kHeldRetryMilliseconds, or the rewrite gives up before
  // the file is let go. The thread owns its copy of the handle and closes it; nobody else may.
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::CloseHandle(held);
  });
  EXPECT_FALSE(rewrite("AGES.BBS", "new screen").failed());
  release.join();
  EXPECT_EQ(read("AGES.BBS"), "new screen");
  EXPECT_EQ(names(), (std::vector<std::string>{"AGES.BBS"}));
}

TEST_F(WindowsFileSystemTest, FailuresGiveTheErrorNumbersOfLinux) {
  write("KESTRL.CFG", "x\r\n");
  write("AGES.BBS", "read-only screen");
  ASSERT_TRUE(::SetFileAttributesW(wideOf(path("AGES.BBS")).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::CreateDirectoryW(wideOf(path("SCREENS.BBS")).c_str(), nullptr));
  using files::FileMode;
  using E = ErrorNumber;
  // An empty expected value means that the open succeeds.
  struct Case {
    std::string name;
    FileMode mode;
    std::optional<E> expected;
  };
  // The pairs to keep apart are a file missing from a directory that exists (53) and a missing
  // directory (76). Reserved device names count with an extension as well, so NUL.BBS and COM3.DAT
  // are devices and not files.
  const std::vector<Case> cases = {
      {"KESTRL.CFG", FileMode::ReadLines, std::nullopt},
      {"MISSING.CFG", FileMode::ReadLines, E::FileNotFound},       // 53
      {"NODIR\\USERS.DAT", FileMode::Records, E::PathNotFound},    // 76
      {"NODIR\\AGES.BBS", FileMode::WriteLines, E::PathNotFound},  // 76
      {"AGES.BBS", FileMode::WriteLines, E::PathFileAccessError},  // read-only: 75
      {"SCREENS.BBS", FileMode::WriteLines, E::PathFileAccessError},
      {"SCREENS.BBS", FileMode::ReadLines, E::PathFileAccessError},
      {"CON", FileMode::WriteLines, E::DeviceUnavailable},  // 68
      {"NUL.BBS", FileMode::WriteLines, E::DeviceUnavailable},
      {"COM3.DAT", FileMode::Records, E::DeviceUnavailable},
      {"Q:\\BOARD\\AGES.BBS", FileMode::WriteLines, E::DeviceUnavailable},  // no drive Q:
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOpening(c.name, c.mode), c.expected) << c.name;
  }
  // After all the refused opens the old screen and the listing are unchanged: a failed open
  // neither empties a file nor creates one.
  EXPECT_EQ(read("AGES.BBS"), "read-only screen");
  EXPECT_EQ(names(), (std::vector<std::string>{"AGES.BBS", "KESTRL.CFG", "SCREENS.BBS"}));

  // Windows' own codes, as the kinds the error table knows.
  const std::vector<std::pair<DWORD, HostFailure>> codes = {
      {ERROR_FILE_NOT_FOUND, HostFailure::NotFound},
      {ERROR_PATH_NOT_FOUND, HostFailure::PathNotFound},
      {ERROR_ACCESS_DENIED, HostFailure::AccessRefused},
      {ERROR_SHARING_VIOLATION, HostFailure::Busy},
      {ERROR_LOCK_VIOLATION, HostFailure::WouldBlock},
      {ERROR_DISK_FULL, HostFailure::MediumFull},
      {ERROR_HANDLE_DISK_FULL, HostFailure::MediumFull},
      {ERROR_WRITE_PROTECT, HostFailure::ReadOnlyMedium},
      {ERROR_NOT_READY, HostFailure::NotReady},
      {ERROR_TOO_MANY_OPEN_FILES, HostFailure::TooManyOpenFiles},
      {ERROR_FILENAME_EXCED_RANGE, HostFailure::NameTooLong},
      {ERROR_INVALID_NAME, HostFailure::InvalidName},
      {ERROR_CRC, HostFailure::IoError},
      {ERROR_INVALID_FUNCTION, HostFailure::Other},
  };
  for (const auto& [code, failure] : codes) {
    // ERROR_INVALID_FUNCTION stands in the table for a code without a kind of its own, which
    // becomes Other. Each code must also bring a text.
    EXPECT_EQ(hostErrorFor(code).failure, failure) << code;
    EXPECT_FALSE(hostErrorFor(code).text.empty()) << code;
  }
}

TEST_F(WindowsFileSystemTest, KnowsAFileByItsIdentityUnderEveryNameAndSpellsShortNamesLong) {
  ASSERT_TRUE(::CreateDirectoryW(wideOf(path("Long Board Name")).c_str(), nullptr));
  write("Long Board Name\\USERS.DAT", "users");
  write("Long Board Name\\OTHER.DAT", "users");  // the same bytes, another file
  // A hard link is a second name for the same file, so names differ while the identity must not.
  // The volume has to support them, or the test stops here.
  ASSERT_TRUE(::CreateHardLinkW(wideOf(path("LINK.DAT")).c_str(),
                                wideOf(path("Long Board Name\\USERS.DAT")).c_str(), nullptr));
  const auto users = host.identityOf(path("Long Board Name\\USERS.DAT"));
  ASSERT_TRUE(users.has_value());
  EXPECT_EQ(host.identityOf(path("LINK.DAT")), users);
  EXPECT_EQ(host.identityOf(path("long board name\\users.dat")), users);
  EXPECT_NE(host.identityOf(path("Long Board Name\\OTHER.DAT")), users);
  EXPECT_NE(host.identityOf(path("Long Board Name")), users);
  EXPECT_TRUE(host.identityOf(path("Long Board Name")).has_value());
  EXPECT_EQ(host.identityOf(path("Long Board Name\\NEW.JSN")), std::nullopt);
  EXPECT_EQ(host.identityOf(path("NODIR\\USERS.DAT")), std::nullopt);
  EXPECT_EQ(host.identityOf(path("NUL")), std::nullopt);
  // A file held by a program that shares nothing is still known.
  HANDLE held = ::CreateFileW(wideOf(path("LINK.DAT")).c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The holder shares nothing, so a lookup that opened the file for reading would be refused here.
  EXPECT_EQ(host.identityOf(path("Long Board Name\\USERS.DAT")), users);
  ::CloseHandle(held);

  // A long name stays as it is, and so does a path that is not there.
  EXPECT_EQ(host.resolvedPath(path("Long Board Name")), path("Long Board Name"));
  EXPECT_EQ(host.resolvedPath(path("NODIR\\NEW.JSN")), path("NODIR\\NEW.JSN"));
  const auto shortDirectory = shortName("Long Board Name");
  // Everything below needs a short name and is skipped without one, the working directory check
  // included. A check that can do without belongs above this line.
  if (!shortDirectory) {
    std::printf("the volume makes no short names: their cases are left out\n");
    return;
  }
  const std::string shortUsers = path(*shortDirectory + "\\USERS.DAT");
  EXPECT_EQ(host.identityOf(shortUsers), users);
  EXPECT_EQ(host.resolvedPath(shortUsers), path("Long Board Name\\USERS.DAT"));
  EXPECT_EQ(host.resolvedPath(path(*shortDirectory)), path("Long Board Name"));
  // Wine's GetLongPathNameW (8.0) gives a path that starts with \\ back as
  // it is.
  if (!underWine()) {
    // The long-path prefix given with the path is kept in the answer, while the short part behind
    // it is spelled out.
    EXPECT_EQ(host.resolvedPath("\\\\?\\" + shortUsers),
              "\\\\?\\" + path("Long Board Name\\USERS.DAT"));
  }
  // A file not there yet: its directory is spelled long (placeOf asks for
  // that), the path itself is not.
  EXPECT_EQ(host.resolvedPath(path(*shortDirectory + "\\NEW.JSN")),
            path(*shortDirectory + "\\NEW.JSN"));
  // The working directory entered by its short name reads long, as the
  // drive letters' directories are resolved, so that the two compare.
  ASSERT_TRUE(::SetCurrentDirectoryW(wideOf(path(*shortDirectory)).c_str()));
  EXPECT_EQ(host.workingDirectory().value, path("Long Board Name"));
}

TEST_F(WindowsFileSystemTest, PathsAreWindowsPathsAndLongOnesOpen) {
  EXPECT_EQ(host.pathStyle(), host::PathStyle::Windows);
  const auto working = host.workingDirectory();
  ASSERT_TRUE(working.ok());
  // Holds because SetUp spelled root long, as the host does with the working directory.
  EXPECT_EQ(working.value, root);
  // A directory deeper than the usual path limit is reached through the
  // long-path prefix.
  std::string deep = root;
  // Ten names of 11 characters with their backslash and twenty of 12 add 350, which passes
  // MAX_PATH (260) however short the temporary directory is. CreateDirectoryW makes one level at a
  // time, hence the loop.
  for (int i = 0; i < 30; ++i) {
    deep += "\\DIRECTORY" + std::to_string(i);
    ASSERT_TRUE(::CreateDirectoryW(widePath(deep).c_str(), nullptr)) << deep.size();
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
  const auto opened = host.openRewrite(deep + "\\AGES.BBS");
  ASSERT_TRUE(opened.ok()) << opened.error.text;
  // Finished without a single write, so an empty file is put in place.
  EXPECT_FALSE(opened.value->finish().failed());
  EXPECT_EQ(host.kindOf(deep + "\\AGES.BBS").value, host::PathKind::RegularFile);
  // Resolved through the long-path prefix, and given back without it.
  EXPECT_EQ(host.resolvedPath(deep + "\\AGES.BBS"), deep + "\\AGES.BBS");
  EXPECT_TRUE(host.identityOf(deep + "\\AGES.BBS").has_value());
  ::DeleteFileW(widePath(deep + "\\AGES.BBS").c_str());
  // Innermost first, since only an empty directory can be removed. Each round cuts the last
  // component off, so after thirty rounds the path is root again, which TearDown removes.
  for (int i = 29; i >= 0; --i) {
    ::RemoveDirectoryW(widePath(deep).c_str());
    deep.resize(deep.rfind('\\'));
  }
}

}  // namespace
}  // namespace kestrl::windows
