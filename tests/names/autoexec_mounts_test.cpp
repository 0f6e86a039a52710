/*
 * Runs the text of configuration files through followAutoexec and compares the drive letters and
 * notes it leaves with what the emulator would have mounted. The table of cases covers paths in
 * the Posix style; two further tests check the wording of the notes and the Windows style. All of
 * them collect into an AutoexecMounts that the caller owns, which carries the state from one file
 * to the next. Whether a directory exists is answered by a function passed in, so the disk is not
 * consulted.
 */
#include "names/autoexec_mounts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kestrl::names {
namespace {

using State = AutoexecMounts::State;

struct ConfFile {
  std::string name;
  std::string bytes;
};

// Both lists are compared whole, so a letter or note that is not expected fails the case as surely
// as a missing one. Letters stand in alphabetical order, notes in the order of the lines.
struct Case {
  std::string what;
  std::vector<ConfFile> files;
  // What each letter that is not free stands for: "C=/dos/c (a.conf 2)",
  // "E other (a.conf 4)", "D unknown (a.conf 3)".
  std::vector<std::string> letters;
  // The lines noted: "a.conf 3".
  std::vector<std::string> notes;
};

// The only directories that exist for the table. "/nowhere" is left out on purpose: mounting J on
// it leaves the letter free and gives a note, where a path that cannot be worked out makes its
// letter unknown.
const std::set<std::string> kDirectories = {
    "/dos/c", "/dos/d", "/home/sysop", "/home/sysop/board", "/srv/my board", "C:\\DOS\\C"};

const std::vector<Case> kCases = {
    {"a plain mount",
     {{"a.conf", "[sdl]\nfullscreen=false\n[autoexec]\nmount c /dos/c\n"}},
     {"C=/dos/c (a.conf 4)"},
     {}},
    {"the keyword in any case, after @, with blanks about it",
     {{"a.conf", "[AutoExec]\r\n  @MOUNT C /dos/c  \r\n@ Mount d: /dos/d\r\n"}},
     {"C=/dos/c (a.conf 2)", "D=/dos/d (a.conf 3)"},
     {}},
    {"~ is the home directory, and quotes keep a blank",
     {{"a.conf", "[autoexec]\nmount c ~/board\nmount d \"/srv/my board\"\nmount e ~\n"}},
     {"C=/home/sysop/board (a.conf 2)", "D=/srv/my board (a.conf 3)", "E=/home/sysop (a.conf 4)"},
     {}},
    {"a letter mounted already stays, until mount -u",
     {{"a.conf",
       "[autoexec]\nmount c /dos/c\nmount c /dos/d\nmount -u c\nmount c /dos/d\n"
       "mount d /dos/d\nMOUNT -U D:\n"}},
     {"C=/dos/d (a.conf 5)"},
     {"a.conf 3"}},
    {"layered files run in order, and -u must come first",
     {{"a.conf", "[autoexec]\nmount c /dos/c\n"},
      {"b.conf", "[autoexec]\nmount c /dos/d\nmount d /dos/d\nmount d -u\n"}},
     {"C=/dos/c (a.conf 2)", "D=/dos/d (b.conf 3)"},
     {"b.conf 2", "b.conf 4"}},
    {"comments, other sections and other commands are passed over",
     {{"a.conf",
       "mount c /dos/d\n[autoexec]\n# mount c /dos/d\nrem mount d /dos/d\n"
       "mount\tc\t/dos/d\nc:\ncd board\n[serial]\nmount d /dos/d\n[autoexec]\n"
       "mount c /dos/c\n"}},
     {"C=/dos/c (a.conf 11)"},
     {}},
    {"what kestrl cannot follow leaves the letter unset",
     {{"a.conf",
       "[autoexec]\nmount c $HOME/board\nmount d board\nimgmount e disk.img\n"
       "mount f /dos/c -t cdrom\nmount g /dos/c -bogus\nmount h %BOARD%\n"
       "mount i /dos/c -t dir -label board -freesize 100\nmount j /nowhere\n"
       "mount k ~other/board\n"}},
     {"C unknown (a.conf 2)", "D unknown (a.conf 3)", "E other (a.conf 4)", "F other (a.conf 5)",
      "G unknown (a.conf 6)", "H unknown (a.conf 7)", "I=/dos/c (a.conf 8)",
      "K unknown (a.conf 10)"},
     {"a.conf 2", "a.conf 3", "a.conf 4", "a.conf 5", "a.conf 6", "a.conf 7", "a.conf 9",
      "a.conf 10"}},
    {"a letter that may be mounted is not taken by a later line",
     {{"a.conf", "[autoexec]\nmount c board\nmount c /dos/c\nmount -u c\nmount c /dos/c\n"}},
     {"C=/dos/c (a.conf 5)"},
     {"a.conf 2", "a.conf 3"}},
    {"nothing after exit runs",
     {{"a.conf", "[autoexec]\nmount c /dos/c\nexit\nmount d /dos/d\n"},
      {"b.conf", "[autoexec]\nmount e /dos/d\n"}},
     {"C=/dos/c (a.conf 2)"},
     {}},
};

std::string describe(const AutoexecMounts::Letter& letter, char name) {
  std::string text(1, name);
  switch (letter.state) {
    case State::Directory:
      text += "=" + letter.directory;
      break;
    case State::Other:
      text += " other";
      break;
    case State::Unknown:
      text += " unknown";
      break;
    case State::Free:
      break;
  }
  return text + " (" + letter.file + " " + std::to_string(letter.line) + ")";
}

TEST(AutoexecMounts, FollowTheMountLinesAsTheEmulatorRunsThem) {
  const auto isDirectory = [](const std::string& path) { return kDirectories.count(path) > 0; };
  for (const Case& c : kCases) {
    // One object takes all the files of a case in turn. That is how a mount in a.conf holds its
    // letter against b.conf, and how an exit in a.conf keeps b.conf from running.
    AutoexecMounts mounts;
    for (const ConfFile& file : c.files) {
      followAutoexec(file.bytes, file.name, "/home/sysop", host::PathStyle::Posix, isDirectory,
                     mounts);
    }
    std::vector<std::string> letters;
    for (std::size_t i = 0; i < mounts.letters.size(); ++i) {
      if (mounts.letters[i].state == State::Free) continue;
      // Index 0 is the letter A.
      letters.push_back(describe(mounts.letters[i], static_cast<char>('A' + i)));
    }
    std::vector<std::string> notes;
    for (const AutoexecMounts::Note& note : mounts.notes) {
      notes.push_back(note.file + " " + std::to_string(note.line));
    }
    EXPECT_EQ(letters, c.letters) << c.what;
    EXPECT_EQ(notes, c.notes) << c.what;
  }
}

TEST(AutoexecMounts, NotesNameTheLineAndWhy) {
  AutoexecMounts mounts;
  // The home directory is empty, which makes "~" impossible to resolve, and each directory is said
  // to exist, so neither note can come from a missing one. The notes follow the lines, D before C,
  // and their text is without the carriage return.
  followAutoexec(
      "[autoexec]\r\nmount d board\r\nmount c ~/board\r\n", "dosbox.conf", "",
      host::PathStyle::Posix, [](const std::string&) { return true; }, mounts);
  ASSERT_EQ(mounts.notes.size(), 2u);
  EXPECT_EQ(mounts.notes[0].text, "mount d board");
  EXPECT_EQ(mounts.notes[0].words,
            "a relative path, which the emulator takes from its own working directory; D: is "
            "left unset");
  EXPECT_EQ(mounts.notes[1].words,
            "\"~\", with no home directory known (HOME is not set); C: is left unset");
}

// "/dos/d" is among the known directories, so D is unknown because of the path style alone:
// without a drive it is not absolute on Windows. Indexes 2 and 3 are C and D.
TEST(AutoexecMounts, TakeTheHostsOwnAbsolutePaths) {
  AutoexecMounts mounts;
  followAutoexec(
      "[autoexec]\nmount c C:\\DOS\\C\nmount d /dos/d\n", "dosbox.conf", "",
      host::PathStyle::Windows,
      [](const std::string& path) { return kDirectories.count(path) > 0; }, mounts);
  EXPECT_EQ(mounts.letters[2].directory, "C:\\DOS\\C");
  EXPECT_EQ(mounts.letters[3].state, State::Unknown);
}

}  // namespace
}  // namespace kestrl::names
