#include "files/full_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"

namespace kestrl::files {
namespace {

std::optional<ErrorNumber> refusalOf(const std::string& name, const std::string& cwd = "/BOARD") {
  try {
    formFullName(name, cwd);
  } catch (const RunError& error) {
    return error.number();
  }
  return std::nullopt;
}

TEST(FullName, FormsTheNamesOfTheExamples) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"KESTRL.CFG", "C:\\BOARD\\KESTRL.CFG"},
      {"c:\\board\\main\\users.dat", "C:\\BOARD\\MAIN\\USERS.DAT"},
      {"..\\SCREENS\\AGES.BBS", "C:\\SCREENS\\AGES.BBS"},
      {"ABCDEFGHIJ", "C:\\BOARD\\ABCDEFGH.IJ"},
      {"ABCDEFGHIJKLM", "C:\\BOARD\\ABCDEFGH.IJK"},
      {"stats.text", "C:\\BOARD\\STATS.TEX"},
      {"C:\\BOARD\\MAIN\\USERS.DAT   ", "C:\\BOARD\\MAIN\\USERS.DAT"},
      {"/board/users.dat", "C:\\BOARD\\USERS.DAT"},
      {"C:/BOARD\\.\\MAIN/../USERS.DAT", "C:\\BOARD\\USERS.DAT"},
      {"USERS .DAT", "C:\\BOARD\\USERS .DAT"},
      {"\x80\xE9T\xC9.bbs", "C:\\BOARD\\\x80\xE9T\xC9.BBS"},
      {"ABCDEFGH", "C:\\BOARD\\ABCDEFGH"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(formFullName(given, "/BOARD").dosName(), expected) << given;
  }
}

TEST(FullName, WorkingDirectoryComponentsStayAsTheHostSpellsThem) {
  const FullName name = formFullName("users.dat", "/home/Sysop/my board.v2");
  EXPECT_EQ(name.hostPath(), "/home/Sysop/my board.v2/USERS.DAT");
  EXPECT_EQ(name.workingPrefix, 3u);
  EXPECT_EQ(formFullName("..\\..\\x", "/home/Sysop/b").hostPath(), "/home/X");
  EXPECT_EQ(formFullName("..\\..\\x", "/home/Sysop/b").workingPrefix, 1u);
}

TEST(FullName, RefusesBadNamesWithError64) {
  const std::vector<std::string> refused = {
      "C:\\BOARDUSERS.DAT",
      "AGESTATS1.BBS",
      ".BBS",
      "C:\\BOARD\\*.BBS",
      "AGES?.BBS",
      "A\"B",
      "A+B",
      "A,B",
      "AB:C",
      "A;B",
      "A<B",
      "A=B",
      "A>B",
      "A[B",
      "A]B",
      "A|B",
      std::string("A\x1F"),
      std::string("A\0B", 3),
      "A.B.C",
      ".HIDDEN",
      "...",
      " C:\\BOARD\\USERS.DAT",
      "..\\..\\..\\X",
      "C:\\..\\X",
      "A\\\\B",
      "C:\\BOARD\\",
      "",
  };
  for (const std::string& name : refused) {
    EXPECT_EQ(refusalOf(name), ErrorNumber::BadFileName) << name;
  }
}

TEST(FullName, WildcardsOnlyCountInTheLastComponent) {
  EXPECT_EQ(formFullName("C:\\B*\\X", "/").dosName(), "C:\\B*\\X");
}

TEST(FullName, TheLengthLimitCountsWhatTheNameGives) {
  // 2 for the drive, then "\" and each component as formed: 129 is allowed.
  std::string name = "C:";
  for (int i = 0; i < 12; ++i) name += "\\ABCDEFGH";
  name += "\\ABCDEFGHIJKLMNOP\\ABCDE";  // 1 + 12, then 1 + 5
  EXPECT_EQ(formFullName(name, "/").dosName().size(), 129u);
  EXPECT_EQ(refusalOf(name + "F"), ErrorNumber::BadFileName);
  // A deep working directory does not count.
  EXPECT_EQ(refusalOf("USERS.DAT", "/" + std::string(200, 'd')), std::nullopt);
}

TEST(FullName, OtherDrivesAndDevicesAreUnavailable) {
  for (const std::string name : {"A:USERS.DAT", "d:\\x", "1:X", "KYBD:", "scrn:", "CONS:", "COM1:",
                                 "com2:x", "LPT1:", "LPT2:", "lpt3:", "PIPE:"}) {
    EXPECT_EQ(refusalOf(name), ErrorNumber::DeviceUnavailable) << name;
  }
  EXPECT_EQ(refusalOf("COM3:"), ErrorNumber::BadFileName);
  EXPECT_EQ(refusalOf("CONSOLE"), std::nullopt);
}

TEST(FullName, DriveLettersStandForTheDirectoriesSetForThem) {
  DriveMap drives;
  drives.roots['C' - 'A'] = "/srv/dos/c";
  drives.roots['D' - 'A'] = "/mnt/Data";
  struct Case {
    std::string given;
    std::string hostPath;
    std::string dosName;
  };
  const std::vector<Case> cases = {
      {"C:\\BOARD\\USERS.DAT", "/srv/dos/c/BOARD/USERS.DAT", "C:\\BOARD\\USERS.DAT"},
      {"\\BOARD\\AGES", "/srv/dos/c/BOARD/AGES", "C:\\BOARD\\AGES"},  // the current drive, C:
      {"d:\\files\\..\\x.dat", "/mnt/Data/X.DAT", "D:\\X.DAT"},
      {"USERS.DAT", "/BOARD/USERS.DAT", "C:\\BOARD\\USERS.DAT"},  // the working directory
      {"C:USERS.DAT", "/BOARD/USERS.DAT", "C:\\BOARD\\USERS.DAT"},
      {"..\\X", "/X", "C:\\X"},  // from the working directory, as before
  };
  for (const Case& c : cases) {
    const FullName name = formFullName(c.given, "/BOARD", drives);
    EXPECT_EQ(name.hostPath(), c.hostPath) << c.given;
    EXPECT_EQ(name.dosName(), c.dosName) << c.given;
  }
  EXPECT_EQ(formFullName("C:\\BOARD\\X", "/BOARD", drives).driveRoot, "/srv/dos/c");
  EXPECT_EQ(formFullName("X", "/BOARD", drives).driveRoot, "");
  // The components of the drive's directory are the host's own spelling.
  EXPECT_EQ(formFullName("D:\\X", "/BOARD", drives).workingPrefix, 2u);

  auto refusal = [&](const std::string& name) -> std::optional<ErrorNumber> {
    try {
      formFullName(name, "/BOARD", drives);
    } catch (const RunError& error) {
      return error.number();
    }
    return std::nullopt;
  };
  EXPECT_EQ(refusal("C:\\.."), ErrorNumber::BadFileName);  // no climbing above the drive
  EXPECT_EQ(refusal("D:\\A\\..\\.."), ErrorNumber::BadFileName);
  EXPECT_EQ(refusal("E:\\X"), ErrorNumber::DeviceUnavailable);  // a letter set for nothing
}

}  // namespace
}  // namespace kestrl::files

namespace kestrl::files {
namespace {

constexpr host::PathStyle kWindows = host::PathStyle::Windows;

std::optional<ErrorNumber> windowsRefusalOf(const std::string& name, const DriveMap& drives = {}) {
  try {
    formFullName(name, "C:\\BOARD", drives, kWindows);
  } catch (const RunError& error) {
    return error.number();
  }
  return std::nullopt;
}

TEST(WindowsFullName, DriveLettersAreTheHostsOwn) {
  DriveMap drives;
  drives.roots['E' - 'A'] = "D:\\DOS\\E";
  struct Case {
    std::string given, working, dosName, hostPath, driveRoot;
  };
  const std::vector<Case> cases = {
      {"users.dat", "C:\\BOARD", "C:\\BOARD\\USERS.DAT", "C:\\BOARD\\USERS.DAT", ""},
      {"users.dat", "D:\\Sysop\\My Board", "D:\\Sysop\\My Board\\USERS.DAT",
       "D:\\Sysop\\My Board\\USERS.DAT", ""},
      {"\\SCREENS\\AGES.BBS", "D:\\BOARD", "D:\\SCREENS\\AGES.BBS", "D:\\SCREENS\\AGES.BBS", ""},
      {"C:\\BOARD\\MAIN\\USERS.DAT", "D:\\X", "C:\\BOARD\\MAIN\\USERS.DAT",
       "C:\\BOARD\\MAIN\\USERS.DAT", "C:\\"},
      {"Q:/board/ages.bbs", "C:\\", "Q:\\BOARD\\AGES.BBS", "Q:\\BOARD\\AGES.BBS", "Q:\\"},
      {"..\\AGES.BBS", "C:\\BOARD\\MAIN", "C:\\BOARD\\AGES.BBS", "C:\\BOARD\\AGES.BBS", ""},
      {"E:\\USERS.DAT", "C:\\BOARD", "E:\\USERS.DAT", "D:\\DOS\\E\\USERS.DAT", "D:\\DOS\\E"},
      {"AGES.BBS", "\\\\SERVER\\Share\\Board", "\\\\SERVER\\Share\\Board\\AGES.BBS",
       "\\\\SERVER\\Share\\Board\\AGES.BBS", ""},
      {"\\AGES.BBS", "\\\\SERVER\\Share\\Board", "\\\\SERVER\\Share\\AGES.BBS",
       "\\\\SERVER\\Share\\AGES.BBS", ""},
      {"AGES.BBS", "\\\\?\\C:\\Long Board", "C:\\Long Board\\AGES.BBS",
       "\\\\?\\C:\\Long Board\\AGES.BBS", ""},
      {"AGES.BBS", "\\\\?\\UNC\\SERVER\\Share\\B", "\\\\?\\UNC\\SERVER\\Share\\B\\AGES.BBS",
       "\\\\?\\UNC\\SERVER\\Share\\B\\AGES.BBS", ""},
  };
  for (const Case& c : cases) {
    const FullName name = formFullName(c.given, c.working, drives, kWindows);
    EXPECT_EQ(name.dosName(), c.dosName) << c.given << " in " << c.working;
    EXPECT_EQ(name.hostPath(), c.hostPath) << c.given << " in " << c.working;
    EXPECT_EQ(name.driveRoot, c.driveRoot) << c.given << " in " << c.working;
  }
}

TEST(WindowsFullName, RefusesReservedDeviceNamesWith68AndBadNamesWith64) {
  const std::vector<std::pair<std::string, std::optional<ErrorNumber>>> cases = {
      {"CON", ErrorNumber::DeviceUnavailable},
      {"nul.bbs", ErrorNumber::DeviceUnavailable},
      {"C:\\BOARD\\AUX.DAT", ErrorNumber::DeviceUnavailable},
      {"PRN", ErrorNumber::DeviceUnavailable},
      {"COM1.BBS", ErrorNumber::DeviceUnavailable},
      {"lpt9", ErrorNumber::DeviceUnavailable},
      {"COM0.BBS", std::nullopt},
      {"LPT10", std::nullopt},
      {"CONSOLE.BBS", std::nullopt},
      {"NULL", std::nullopt},
      {"AUX\\AGES.BBS", ErrorNumber::DeviceUnavailable},
      {"C:\\..\\AGES.BBS", ErrorNumber::BadFileName},
      {"1:\\AGES.BBS", ErrorNumber::DeviceUnavailable},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(windowsRefusalOf(given), expected) << given;
  }
}

TEST(WindowsFullName, PosixHostsKeepTheirNamesAsBefore) {
  EXPECT_EQ(formFullName("CON", "/BOARD").hostPath(), "/BOARD/CON");
  EXPECT_EQ(refusalOf("D:\\AGES.BBS"), ErrorNumber::DeviceUnavailable);
}

}  // namespace
}  // namespace kestrl::files
