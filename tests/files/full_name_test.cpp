/*
 * Checks how a DOS file name and a working directory combine into one full name, or into a run
 * error. Tables of inputs go through formFullName, and its result is read back in two spellings:
 * the DOS name, in capitals and cut to 8.3, and the host path that is really opened. The first
 * half works with POSIX paths, with and without a drive map; the second passes the Windows path
 * style. Refusals arrive as exceptions, which two small helpers turn into optional error numbers
 * so that tables can compare them.
 */
#include "files/full_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"

namespace kestrl::files {
namespace {

// Empty means the name was formed. Just RunError is caught, so another exception escapes and fails
// the test. No drive map is passed, so C: is the host's root and the default cwd reads as
// C:\BOARD.
std::optional<ErrorNumber> refusalOf(const std::string& name, const std::string& cwd = "/BOARD") {
  try {
    formFullName(name, cwd);
  } catch (const RunError& error) {
    return error.number();
  }
  return std::nullopt;
}

TEST(FullName, FormsTheNamesOfTheExamples) {
  // Without a dot, the characters after the eighth become the extension and those after the
  // eleventh are dropped: ABCDEFGHIJKLM gives ABCDEFGH, then IJK, and LM is lost. A written
  // extension is cut to three. Blanks at the end go, but one before the dot stays. Capitals are
  // made of ASCII letters alone, so the bytes 0x80 and 0xE9 come back unchanged.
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
  // The prefix counts the leading components that came from the working directory: home, Sysop and
  // "my board.v2" make 3. Each ".." that climbs out of it takes one off, so two of them leave just
  // home, and 1.
  EXPECT_EQ(name.workingPrefix, 3u);
  EXPECT_EQ(formFullName("..\\..\\x", "/home/Sysop/b").hostPath(), "/home/X");
  EXPECT_EQ(formFullName("..\\..\\x", "/home/Sysop/b").workingPrefix, 1u);
}

TEST(FullName, RefusesBadNamesWithError64) {
  // A part before a written dot may not pass eight characters: AGESTATS1 has nine and is refused,
  // though the same length without a dot would be split. From /BOARD, one component deep, the
  // second ".." would already climb above the root. The explicit length 3 keeps the NUL inside the
  // string, which would otherwise end at "A".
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
  // The same "*" in the last component is refused in the table above; here it stands in a
  // directory's name and passes through unchanged.
  EXPECT_EQ(formFullName("C:\\B*\\X", "/").dosName(), "C:\\B*\\X");
}

TEST(FullName, TheLengthLimitCountsWhatTheNameGives) {
  // 2 for the drive, then "\" and each component as formed: 129 is allowed.
  std::string name = "C:";
  // Twelve times 9 characters after "C:" make 110. The sixteen letters added next are formed to
  // ABCDEFGH.IJK, so they count 13 with their backslash, and ABCDE counts 6: 129. Adding F gives
  // 130, one too many.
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
  // COM3: is not among the device names, so its colon is just a bad character. Without a colon,
  // CONSOLE is an ordinary file name.
  EXPECT_EQ(refusalOf("COM3:"), ErrorNumber::BadFileName);
  EXPECT_EQ(refusalOf("CONSOLE"), std::nullopt);
}

// Each drive has its own current directory: the working directory's drive
// has it there, every other drive at its root; no name leaves a set drive's
// directory.
TEST(FullName, DriveLettersStandForTheDirectoriesSetForThem) {
  DriveMap mapped;
  // Roots are indexed by letter, so C: is entry 2. The closing slash and the "/./" below are there
  // on purpose: neither may disturb the paths formed or the search for the drive that holds the
  // working directory.
  mapped.roots['C' - 'A'] = "/srv/dos/c/";
  mapped.roots['D' - 'A'] = "/mnt/Data";
  mapped.roots['E' - 'A'] = "/srv/dos/c/./E";  // inside C:'s directory
  DriveMap onlyD;
  onlyD.roots['D' - 'A'] = "/mnt/Data";
  struct Case {
    // A reference, so both maps must outlive the table; they are declared before it.
    const DriveMap& drives;
    std::string cwd;
    std::string given;
    std::string hostPath;  // empty: refused with `refusal`
    std::string dosName;
    ErrorNumber refusal = ErrorNumber::BadFileName;
  };
  const std::string board = "/srv/dos/c/BOARD";
  // From C:\BOARD, "..\X" reaches the drive's root, while the second ".." of "..\..\OUTSIDE\AGES"
  // would leave /srv/dos/c and is refused, even though the host has directories above it.
  const std::vector<Case> cases = {
      // The working directory on C:, C:\BOARD.
      {mapped, board, "KESTRL.CFG", "/srv/dos/c/BOARD/KESTRL.CFG", "C:\\BOARD\\KESTRL.CFG"},
      {mapped, board, "C:\\BOARD\\USERS.DAT", "/srv/dos/c/BOARD/USERS.DAT", "C:\\BOARD\\USERS.DAT"},
      {mapped, board, "\\BOARD\\AGES", "/srv/dos/c/BOARD/AGES", "C:\\BOARD\\AGES"},
      {mapped, board, "C:USERS.DAT", "/srv/dos/c/BOARD/USERS.DAT", "C:\\BOARD\\USERS.DAT"},
      {mapped, board, "..\\X", "/srv/dos/c/X", "C:\\X"},
      {mapped, board, "..\\..\\OUTSIDE\\AGES", "", ""},
      {mapped, board, "C:..\\..\\X", "", ""},
      {mapped, board, "C:\\..\\X", "", ""},
      {mapped, board, ".\\..\\.\\..\\..\\..\\..\\ETC\\X", "", ""},
      // Another drive, never changed to: at its root.
      {mapped, board, "D:USERS.DAT", "/mnt/Data/USERS.DAT", "D:\\USERS.DAT"},
      {mapped, board, "d:\\files\\..\\x.dat", "/mnt/Data/X.DAT", "D:\\X.DAT"},
      {mapped, board, "D:..\\X", "", ""},
      {mapped, board, "D:\\A\\..\\..", "", ""},
      {mapped, board, "F:\\X", "", "", ErrorNumber::DeviceUnavailable},
      // The working directory on D:, D:\BBS: a name without a letter is D:'s.
      {mapped, "/mnt/Data/BBS", "USERS.DAT", "/mnt/Data/BBS/USERS.DAT", "D:\\BBS\\USERS.DAT"},
      {mapped, "/mnt/Data/BBS", "\\X", "/mnt/Data/X", "D:\\X"},
      {mapped, "/mnt/Data/BBS", "C:X", "/srv/dos/c/X", "C:\\X"},
      // A drive's directory inside another's: the deeper one holds the
      // working directory.
      {mapped, "/srv/dos/c/E/B", "X", "/srv/dos/c/E/B/X", "E:\\B\\X"},
      {mapped, "/srv/dos/c/E/B", "C:X", "/srv/dos/c/X", "C:\\X"},
      // A working directory on no drive: a name without a letter is in it,
      // as with C: unset; C:'s current directory is its root.
      {mapped, "/home/sysop", "KESTRL.CFG", "/home/sysop/KESTRL.CFG", "/home/sysop/KESTRL.CFG"},
      {mapped, "/home/sysop", "..\\X", "/home/X", "/home/X"},
      {mapped, "/home/sysop", "\\X", "/srv/dos/c/X", "C:\\X"},
      {mapped, "/home/sysop", "C:X", "/srv/dos/c/X", "C:\\X"},
      {mapped, "/home/sysop", "C:..\\X", "", ""},
      // C: unset is the host's root, which holds every working directory.
      {onlyD, "/home/sysop/b", "USERS.DAT", "/home/sysop/b/USERS.DAT",
       "C:\\HOME\\SYSOP\\B\\USERS.DAT"},
      {onlyD, "/home/sysop/b", "..\\..\\..\\X", "/X", "C:\\X"},
      {onlyD, "/home/sysop/b", "D:X", "/mnt/Data/X", "D:\\X"},
      {onlyD, "/mnt/Data/BBS", "X", "/mnt/Data/BBS/X", "D:\\BBS\\X"},
      {onlyD, "/mnt/Data/BBS", "C:X", "/X", "C:\\X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd + " " + c.given);
    try {
      const FullName name = formFullName(c.given, c.cwd, c.drives);
      EXPECT_EQ(name.hostPath(), c.hostPath);
      EXPECT_EQ(name.dosName(), c.dosName);
    } catch (const RunError& error) {
      // Reaching this point is right just for rows with an empty host path. A row that should be
      // refused but is formed fails above instead, where its path is compared with the empty one.
      EXPECT_EQ(c.hostPath, "") << "refused with " << static_cast<int>(error.number());
      EXPECT_EQ(error.number(), c.refusal);
    }
  }
  // The root comes back as the map spells it, closing slash included, though the host path has no
  // doubled slash.
  EXPECT_EQ(formFullName("C:\\BOARD\\X", board, mapped).driveRoot, "/srv/dos/c/");
  EXPECT_EQ(formFullName("X", "/home/b", onlyD).driveRoot, "");
  // The components of the drive's directory are the host's own spelling.
  EXPECT_EQ(formFullName("D:\\X", board, mapped).workingPrefix, 2u);
  // Three components of the drive's directory and BOARD make 4.
  EXPECT_EQ(formFullName("X", board, mapped).workingPrefix, 4u);
}

}  // namespace
}  // namespace kestrl::files

namespace kestrl::files {
namespace {

constexpr host::PathStyle kWindows = host::PathStyle::Windows;

// Like refusalOf, but in the Windows style and from C:\BOARD.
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
  // The host path keeps the working directory's spelling, while the DOS name puts it in capitals
  // if it has a drive letter. Behind "\\?\C:" the letter is found and the prefix left out of the
  // DOS name. A network share has no letter, so both names are the same and "\AGES.BBS" starts at
  // the share. In these rows driveRoot is filled when the name itself gives a letter.
  const std::vector<Case> cases = {
      {"users.dat", "C:\\BOARD", "C:\\BOARD\\USERS.DAT", "C:\\BOARD\\USERS.DAT", ""},
      {"users.dat", "D:\\Sysop\\My Board", "D:\\SYSOP\\MY BOARD\\USERS.DAT",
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
      {"AGES.BBS", "\\\\?\\C:\\Long Board", "C:\\LONG BOARD\\AGES.BBS",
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
  // A reserved name counts in either case, with an extension, and as a directory too. The digit
  // after COM or LPT may also be a superscript 1, 2 or 3, in UTF-8 or as the code page's byte. It
  // must be exactly one digit, so LPT10 and the doubled superscript are plain names.
  const std::vector<std::pair<std::string, std::optional<ErrorNumber>>> cases = {
      {"CON", ErrorNumber::DeviceUnavailable},
      {"nul.bbs", ErrorNumber::DeviceUnavailable},
      {"C:\\BOARD\\AUX.DAT", ErrorNumber::DeviceUnavailable},
      {"PRN", ErrorNumber::DeviceUnavailable},
      {"COM1.BBS", ErrorNumber::DeviceUnavailable},
      {"lpt9", ErrorNumber::DeviceUnavailable},
      {"COM0.BBS", ErrorNumber::DeviceUnavailable},
      {"LPT0", ErrorNumber::DeviceUnavailable},
      {"COM\xC2\xB9", ErrorNumber::DeviceUnavailable},  // COM¹ in UTF-8
      {"lpt\xC2\xB2.BBS", ErrorNumber::DeviceUnavailable},
      {"LPT\xC2\xB3", ErrorNumber::DeviceUnavailable},
      {"COM\xFD", ErrorNumber::DeviceUnavailable},  // COM² in code page 437
      {"COM\xC2\xB4", std::nullopt},                // an acute accent
      {"COM\xC2\xB9\xC2\xB9", std::nullopt},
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
  // Reserved names belong to the Windows style: the CON refused above is an ordinary file here,
  // and D: needs an entry in the drive map.
  EXPECT_EQ(formFullName("CON", "/BOARD").hostPath(), "/BOARD/CON");
  EXPECT_EQ(refusalOf("D:\\AGES.BBS"), ErrorNumber::DeviceUnavailable);
}

}  // namespace
}  // namespace kestrl::files
