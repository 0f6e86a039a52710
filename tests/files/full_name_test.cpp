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
