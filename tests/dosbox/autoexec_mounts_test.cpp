/*
 * Checks which drive letters the [autoexec] sections of DOSBox configuration files set, and which
 * lines are noted because they set none. One reader takes all files of a run in order: beginFile,
 * take for the bytes in pieces of any size, endFile, and finish for the result. Mounts, sections
 * and the count of bytes carry over from file to file. The home directory, the path style and the
 * test for a directory are handed in, so nothing depends on the host's own files.
 */
#include "dosbox/autoexec_mounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kestrl::dosbox {
namespace {

using State = AutoexecMounts::State;

// The bytes are a std::string because some cases hold zero bytes.
struct ConfFile {
  std::string name;
  std::string bytes;
};

struct Case {
  std::string what;
  std::vector<ConfFile> files;
  // What each letter that is not free stands for: "C=/dos/c (a.conf 2)",
  // "E other (a.conf 4)", "D unknown (a.conf 3)".
  std::vector<std::string> letters;
  // The lines noted: "a.conf 3".
  std::vector<std::string> notes;
};

// Directories of 238 and 239 bytes: with their final "/", 239 and 240.
const std::string kLong238 = "/" + std::string(237, 'l');
// One byte more than the directory above, which is the step from a mount that works to one that
// ends the run. These constants are used by the tables below and must stay before them, as they
// are initialised in the order of their definitions.
const std::string kLong239 = kLong238 + "m";

// The only directories that exist for these tests. Both forms of the 239-byte path are in it, so
// the refusal of that mount comes from its length and not from a missing directory.
const std::set<std::string> kDirectories = {
    "/dos/c",     "/dos/d", "/home/sysop", "/home/sysop/board", "/srv/my board",
    "C:\\DOS\\C", kLong238, kLong239,      kLong239 + "/"};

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
    // What DOSBox 0.74 itself does with these lines, tried with it.
    {"a section is named as DOSBox spells it; another name, or no \"]\", changes nothing",
     {{"a.conf",
       "[ autoexec ]\nmount c /dos/c\n[AutoExec] more\nmount d /dos/d\n[board]\nmount e /dos/d\n"
       "[sdl\nmount f /dos/c\n[sdl]]\nmount g /dos/c\n"},
      {"b.conf", "mount h /dos/c\n[autoexec]\nmount i /dos/c\n"}},
     {"D=/dos/d (a.conf 4)", "E=/dos/d (a.conf 6)", "F=/dos/c (a.conf 8)", "I=/dos/c (b.conf 3)"},
     {}},
    {"blanks are trimmed as DOSBox trims them, and the batch reader drops control bytes",
     {{"a.conf",
       "[autoexec]\n\t\f mount c /dos/c \r\t\n%mount d /dos/d\n #mount d /dos/d\n"
       "\vmount d /dos/d\nmount e /dos\x01/c\r\x1f\n\t\nmount\x1b f /dos/c\n"}},
     {"C=/dos/c (a.conf 2)", "D=/dos/d (a.conf 5)", "E=/dos/c (a.conf 6)"},
     {}},
    {"a zero byte ends what DOSBox runs; a line that begins with one is passed over",
     {{"a.conf", std::string("[autoexec]\n\0mount c /dos/c\nmount d /dos/d\nmount e /dos/c\0 x\n"
                             "mount f /dos/d\n",
                             74)},
      {"b.conf", "[autoexec]\nmount g /dos/c\n"}},
     {"D=/dos/d (a.conf 3)", "E=/dos/c (a.conf 4)"},
     {}},
    {"a directory of 240 bytes with its final / ends DOSBox at its mount",
     {{"a.conf",
       "[autoexec]\nmount c " + kLong238 + "\nmount d " + kLong239 + "\nmount e /dos/d\n"},
      {"b.conf", "[autoexec]\nmount f /dos/d\n"}},
     {"C=" + kLong238 + " (a.conf 2)"},
     {"a.conf 3"}},
    {"with the / given, too",
     {{"a.conf", "[autoexec]\nmount c " + kLong239 + "/\nmount e /dos/d\n"}},
     {},
     {"a.conf 2"}},
};

// Puts a letter into the notation of the table, so that a failed comparison prints readable text.
// Only letters that are not free are given to it.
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

// The default test for a directory: an exact comparison with the set above, without a look at the
// disk.
bool isKnownDirectory(const std::string& path) { return kDirectories.count(path) > 0; }

// The files through a reader, each handed over in pieces of `piece` bytes
// (0: whole).
AutoexecMounts follow(const std::vector<ConfFile>& files, std::size_t piece = 0,
                      MountHome home = {"/home/sysop", ""},
                      host::PathStyle style = host::PathStyle::Posix,
                      std::function<bool(const std::string&)> isDirectory = isKnownDirectory) {
  // Home and test are moved in; the reader keeps them for all the files of the run.
  AutoexecReader reader(std::move(home), style, std::move(isDirectory));
  for (const ConfFile& file : files) {
    reader.beginFile(file.name);
    std::string_view rest = file.bytes;
    while (!rest.empty()) {
      // The last piece is cut to what is left; with 7 bytes a file of 16 comes as 7, 7 and 2.
      const std::size_t size = piece == 0 ? rest.size() : std::min(piece, rest.size());
      // False means that the reader wants no more of this file. The file is still ended and the
      // next one begun, so the reader itself has to pass over files after an "exit".
      if (!reader.take(rest.substr(0, size))) break;
      rest.remove_prefix(size);
    }
    reader.endFile();
  }
  // Called once, after the last file, because the sum of the lines over all files decides whether
  // any mount counts.
  return reader.finish();
}

TEST(AutoexecMounts, FollowTheMountLinesAsTheEmulatorRunsThem) {
  for (const Case& c : kCases) {
    const AutoexecMounts mounts = follow(c.files);
    std::vector<std::string> letters;
    for (std::size_t i = 0; i < mounts.letters.size(); ++i) {
      // Free letters are left out, so a letter that is mounted and then released must not appear
      // in the list.
      if (mounts.letters[i].state == State::Free) continue;
      letters.push_back(describe(mounts.letters[i], static_cast<char>('A' + i)));
    }
    std::vector<std::string> notes;
    for (const AutoexecMounts::Note& note : mounts.notes) {
      notes.push_back(note.file + " " + std::to_string(note.line));
    }
    // The whole lists are compared, which also catches a letter or a note too many.
    EXPECT_EQ(letters, c.letters) << c.what;
    EXPECT_EQ(notes, c.notes) << c.what;
  }
}

// Any pieces of the files give what the whole files give.
TEST(AutoexecMounts, FollowTheLinesWhateverPiecesTheyComeIn) {
  for (const Case& c : kCases) {
    const AutoexecMounts whole = follow(c.files);
    // Pieces of one byte cut between CR and LF and inside each keyword; those of 100 bytes take
    // several lines at once.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{100}}) {
      const AutoexecMounts pieces = follow(c.files, piece);
      for (std::size_t i = 0; i < whole.letters.size(); ++i) {
        EXPECT_EQ(pieces.letters[i].state, whole.letters[i].state) << c.what << " " << piece;
        EXPECT_EQ(pieces.letters[i].directory, whole.letters[i].directory) << c.what;
        EXPECT_EQ(pieces.letters[i].line, whole.letters[i].line) << c.what;
      }
      // Must hold before the loop below indexes both lists.
      ASSERT_EQ(pieces.notes.size(), whole.notes.size()) << c.what << " " << piece;
      for (std::size_t i = 0; i < whole.notes.size(); ++i) {
        EXPECT_EQ(pieces.notes[i].text, whole.notes[i].text) << c.what;
        EXPECT_EQ(pieces.notes[i].words, whole.notes[i].words) << c.what;
      }
    }
  }
}

// [autoexec] lines of `bytes` bytes in all, each with its LF: `first`, a
// mount of C:, "rem" lines to make up the rest, and "exit".
std::string autoexecOf(std::size_t bytes, const std::string& first = "rem") {
  // With the default first line the start is 4 + 15 + 5 = 24 bytes. For 4063 bytes, 4039 are to be
  // filled: 40 lines of 100 and one of 39.
  std::string lines = first + "\nmount c /dos/c\nexit\n";
  while (lines.size() < bytes) {
    const std::size_t line = std::min<std::size_t>(100, bytes - lines.size());
    // "rem" and its LF need 4 bytes, so a rest of 1 to 3 is filled with tabs and an LF. Without
    // this branch line - 4 would wrap round, as the type has no sign.
    lines +=
        line < 4 ? std::string(line - 1, '\t') + "\n" : "rem" + std::string(line - 4, 'x') + "\n";
  }
  // The section's heading is added last and is not part of the count. The lines after "exit" are
  // never run but still take up room.
  return "[autoexec]\n" + lines;
}

// DOSBox's AUTOEXEC.BAT holds 4 096 bytes: its own SET BLASTER line (30
// with its CR LF), the lines, and three more. Past that, DOSBox runs none.
TEST(AutoexecMounts, RunNothingWhenTheLinesOverflowDosboxsAutoexec) {
  struct Overflow {
    std::string what;
    std::vector<ConfFile> files;
    // Whether C: is mounted at the end.
    bool mounted;
    // The file whose line the note names, when not mounted: the last line
    // that counts, here always the file's last.
    std::string noted;
  };
  const std::string mountD = "[autoexec]\nmount d /dos/d\n";
  // The limit is reached with 30 + 4063 + 3 = 4096 bytes, and one byte more is too many. "@echo
  // off" with CR LF takes another 11, which moves the limit to 4052; "@ECHO OFFICE" counts as
  // well, so only the beginning is compared, in any case and after an @. A line of a tab and LF
  // adds 2 to 4062 and overflows.
  const std::vector<Overflow> cases = {
      {"4 063 bytes", {{"a.conf", autoexecOf(4063)}}, true, ""},
      {"4 064 bytes", {{"a.conf", autoexecOf(4064)}}, false, "a.conf"},
      {"an \"echo off\" line first: DOSBox puts \"@echo off\" before",
       {{"a.conf", autoexecOf(4052, "echo off")}},
       true,
       ""},
      {"\"echo off\" and 4 053", {{"a.conf", autoexecOf(4053, "@ECHO OFFICE")}}, false, "a.conf"},
      {"the lines of two files together",
       {{"a.conf", mountD}, {"b.conf", autoexecOf(4064 - 14)}},
       false,
       "b.conf"},
      {"a blank line that is not trimmed counts",
       {{"a.conf", autoexecOf(4062) + "\t\n"}},
       false,
       "a.conf"},
      {"a line of 1 MiB in another section is nothing",
       {{"a.conf", "[sdl]\noutput=" + std::string(1 << 20, 'x') + "\n" + autoexecOf(4063)}},
       true,
       ""},
      {"a line of 1 MiB in [autoexec] overflows",
       {{"a.conf", "[autoexec]\nmount c /dos/c\nrem " + std::string(1 << 20, 'x') + "\n"}},
       false,
       "a.conf"},
      {"1 MiB of blanks about a mount are trimmed",
       {{"a.conf", "[autoexec]\n" + std::string(1 << 20, ' ') + "mount c /dos/c" +
                       std::string(1 << 20, '\t') + "\n"}},
       true,
       ""},
  };
  for (const Overflow& c : cases) {
    // Whole, in large pieces and in very small ones: the count must not depend on where the pieces
    // end.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{4096}, std::size_t{3}}) {
      const AutoexecMounts mounts = follow(c.files, piece);
      // Index 2 is C:, counted from A: at 0.
      EXPECT_EQ(mounts.letters[2].state == State::Directory, c.mounted) << c.what;
      if (c.mounted) continue;
      // D: is mounted by the first of two files in one case, and that mount must go as well once
      // the later file overflows.
      EXPECT_EQ(mounts.letters[3].state, State::Free) << c.what;
      // One note for the whole overflow, not one for each mount that is lost.
      ASSERT_EQ(mounts.notes.size(), 1u) << c.what;
      const auto file = std::find_if(c.files.begin(), c.files.end(),
                                     [&](const ConfFile& f) { return f.name == c.noted; });
      // Checked before the iterator is used for the count below.
      ASSERT_NE(file, c.files.end()) << c.what;
      EXPECT_EQ(mounts.notes[0].file, c.noted) << c.what;
      // Each of these files ends in LF, so the number of LFs is the number of its last line.
      EXPECT_EQ(mounts.notes[0].line, std::count(file->bytes.begin(), file->bytes.end(), '\n'))
          << c.what;
      // The note's text has to stay short even when the line it quotes is 1 MiB long.
      EXPECT_LE(mounts.notes[0].text.size(), 67u) << c.what;
      EXPECT_EQ(mounts.notes[0].words,
                "here the [autoexec] lines, with the 30 bytes that DOSBox puts in itself, pass "
                "the 4096 bytes of its AUTOEXEC.BAT: DOSBox 0.74 ends at start (\"Autoexec.bat "
                "file overflow\") and runs none of them, so they set no drive")
          << c.what;
    }
  }
}

TEST(AutoexecMounts, NotesNameTheLineAndWhy) {
  // The home directory is given as unknown, with the reason that the note repeats in brackets.
  // Each path counts as a directory here, so the notes can come only from the form of the path or
  // from the missing home.
  const AutoexecMounts mounts = follow(
      {{"dosbox.conf", "[autoexec]\r\nmount d board\r\nmount c ~/board\r\n"}}, 0,
      {"", "HOME is not set"}, host::PathStyle::Posix, [](const std::string&) { return true; });
  ASSERT_EQ(mounts.notes.size(), 2u);
  // The line is quoted without its CR.
  EXPECT_EQ(mounts.notes[0].text, "mount d board");
  EXPECT_EQ(mounts.notes[0].words,
            "a relative path, which the emulator takes from its own working directory; D: is "
            "left unset");
  EXPECT_EQ(mounts.notes[1].words,
            "\"~\", with no home directory known (HOME is not set); C: is left unset");
}

// The path style decides what is absolute. Under the Windows style a path with a drive is taken,
// while "/dos/d" leaves D: unknown although the set of directories holds it.
TEST(AutoexecMounts, TakeTheHostsOwnAbsolutePaths) {
  const AutoexecMounts mounts =
      follow({{"dosbox.conf", "[autoexec]\nmount c C:\\DOS\\C\nmount d /dos/d\n"}}, 0,
             {"", "HOME is not set"}, host::PathStyle::Windows);
  EXPECT_EQ(mounts.letters[2].directory, "C:\\DOS\\C");
  EXPECT_EQ(mounts.letters[3].state, State::Unknown);
}

}  // namespace
}  // namespace kestrl::dosbox
