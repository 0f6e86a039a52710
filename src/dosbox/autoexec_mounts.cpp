/*
 * Works out which host directory each drive letter gets from the [autoexec] lines, without running
 * the emulator. AutoexecReader passes its calls to a Follower, whose AutoexecLines calls back
 * line() for each line that runs; from there mount() and imageMount() record the letter's state,
 * with a note where a mount is refused or cannot be followed. beginFile() must come before the
 * take() and endFile() of a file, and finish() comes once, last, since it gives the results away.
 * An overflow in any file replaces everything recorded until then.
 */
#include "dosbox/autoexec_mounts.h"

#include <algorithm>
#include <optional>

#include "dosbox/autoexec_lines.h"
#include "names/path_rules.h"
#include "text/ascii.h"

namespace kestrl::dosbox {

namespace {

using State = AutoexecMounts::State;

// The spellings the emulator's shell runs each command under.
constexpr std::array<std::string_view, 4> kMount = {"MOUNT", "MOUNT.COM", "Z:\\MOUNT",
                                                    "Z:\\MOUNT.COM"};
constexpr std::array<std::string_view, 4> kImageMount = {"IMGMOUNT", "IMGMOUNT.COM", "Z:\\IMGMOUNT",
                                                         "Z:\\IMGMOUNT.COM"};

template <std::size_t N>
bool isCommand(std::string_view word, const std::array<std::string_view, N>& spellings) {
  return std::any_of(spellings.begin(), spellings.end(), [&](std::string_view spelling) {
    return text::equalIgnoringCase(word, spelling);
  });
}

// Mount options that change nothing of where a drive's files are, and
// whether each takes a value.
struct Option {
  std::string_view name;
  bool takesValue;
};
// The length of a directory, with its final separator, that overflows
// DOSBox 0.74's 256 bytes for "local directory " and it.
constexpr std::size_t kLongestDirectory = 240;

constexpr std::array<Option, 3> kHarmlessOptions = {{
    {"-label", true},
    {"-freesize", true},
    {"-size", true},
}};

// The words of a command's arguments: blanks part them, and quotes keep
// blanks inside a word (the quotes themselves are dropped).
std::vector<std::string> wordsOf(std::string_view text) {
  // inWord is kept apart from `word` so that a bare "" still counts as an empty word. `c "/my
  // games" -t dir` gives c, /my games, -t and dir. A quote left open runs to the end of the text,
  // and a tab parts nothing.
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// "c" or "c:" as a drive's index, 0 for A.
std::optional<std::size_t> letterOf(std::string_view word) {
  if (word.size() == 2 && word[1] == ':') word.remove_suffix(1);
  if (word.size() != 1) return std::nullopt;
  const char letter = text::asciiUpper(word[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return static_cast<std::size_t>(letter - 'A');
}

std::string driveName(std::size_t index) {
  return std::string(1, static_cast<char>('A' + index)) + ":";
}

}  // namespace

// Holds what is known so far across all the files. run_ captures `this`, so a Follower must stay
// at its address; the reader owns it through a pointer, which keeps it there.
class AutoexecReader::Follower {
 public:
  Follower(MountHome home, host::PathStyle style,
           std::function<bool(const std::string&)> isDirectory)
      : home_(std::move(home)), style_(style), isDirectory_(std::move(isDirectory)) {}

  void beginFile(std::string file) {
    files_.push_back(std::move(file));
    lines_.beginFile();
  }
  // False once AUTOEXEC.BAT has overflowed. That is final, so the caller may stop reading.
  bool take(std::string_view bytes) {
    lines_.take(bytes, run_);
    return !lines_.overflowed();
  }
  void endFile() { lines_.endFile(run_); }
  AutoexecMounts finish();

 private:
  void line(std::string_view text, int number);
  void mount(const std::vector<std::string>& words);
  void imageMount(const std::vector<std::string>& words);
  // The letter at `index` was taken already: DOSBox refuses the line.
  bool refusedAsTaken(std::size_t index);
  // Needs a file begun and a line in hand: text_ is a view that holds only while line() runs,
  // which is why the note gets a copy of it.
  void note(std::string words) {
    mounts_.notes.push_back({files_.back(), number_, std::string(text_), std::move(words)});
  }
  // Marks the letter as taken by this line even though no directory is known for it, so that
  // refusedAsTaken() turns away a later mount and can name this place.
  void leave(std::size_t index, State state, std::string words) {
    mounts_.letters[index] = {state, "", files_.back(), number_};
    note(std::move(words) + "; " + driveName(index) + " is left unset");
  }

  MountHome home_;
  host::PathStyle style_;
  std::function<bool(const std::string&)> isDirectory_;
  AutoexecLines lines_;
  AutoexecLines::RunLine run_ = [this](std::string_view text, int number) { line(text, number); };
  std::vector<std::string> files_;
  AutoexecMounts mounts_;
  std::string_view text_;
  int number_ = 0;
};

void AutoexecReader::Follower::line(std::string_view text, int number) {
  text_ = text;
  number_ = number;
  std::string_view command = text::trimmedOfBlanks(text);
  // Only one "@" is taken off, with the blanks around it: "@ mount c /dos" is read as "mount c
  // /dos".
  if (command.starts_with('@')) command = text::trimmedOfBlanks(command.substr(1));
  const std::size_t blank = command.find(' ');
  const std::string_view word = command.substr(0, blank);
  const std::string_view rest = blank == std::string_view::npos ? "" : command.substr(blank + 1);
  if (text::equalIgnoringCase(word, "EXIT")) {
    mounts_.ended = true;
    // Later lines no longer run but are still counted, so an overflow after EXIT still voids the
    // mounts made before it.
    lines_.stopRunning();
  } else if (isCommand(word, kMount)) {
    mount(wordsOf(rest));
  } else if (isCommand(word, kImageMount)) {
    imageMount(wordsOf(rest));
  }
}

// Adds the note itself when the letter is taken; the entry of the earlier line stays as it was.
bool AutoexecReader::Follower::refusedAsTaken(std::size_t index) {
  const AutoexecMounts::Letter& taken = mounts_.letters[index];
  if (taken.state == State::Free) return false;
  const std::string earlier = taken.file + " line " + std::to_string(taken.line);
  if (taken.state == State::Unknown) {
    note(driveName(index) + " may be mounted already, by " + earlier +
         ", and then the emulator refuses this mount; it is left unset");
  } else {
    note(driveName(index) + " is mounted already, by " + earlier +
         ", so the emulator refuses this mount");
  }
  return true;
}

void AutoexecReader::Follower::mount(const std::vector<std::string>& words) {
  if (words.empty()) return;
  // Unmounting puts a default entry in place of the letter's old one, and with it goes the file
  // and line that took the letter.
  if (text::equalIgnoringCase(words[0], "-u")) {
    if (words.size() < 2) return;
    if (const auto index = letterOf(words[1])) mounts_.letters[*index] = {};
    return;
  }
  const auto index = letterOf(words[0]);
  // A line the emulator cannot take as a mount (or that only shows one).
  if (!index || words.size() < 2) return;
  // Checked before the options and the path, so a refused line gets this one note and cannot
  // change the letter, whatever else it holds.
  if (refusedAsTaken(*index)) return;

  std::optional<std::string> path;
  // Options count on either side of the path: "c /dos -t floppy" leaves C unset just as "c -t
  // floppy /dos" does. The type or an unknown option settles the matter before the path is looked
  // at.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!word.starts_with('-')) {
      // Words after the path are passed over, as the emulator does.
      if (!path) path = word;
      continue;
    }
    // A "-t" that is the last word has no type to read; it falls through to the search below and
    // ends as an unknown option.
    if (text::equalIgnoringCase(word, "-t") && i + 1 < words.size()) {
      const std::string& type = words[++i];
      if (text::equalIgnoringCase(type, "dir")) continue;
      if (text::equalIgnoringCase(type, "floppy") || text::equalIgnoringCase(type, "cdrom") ||
          text::equalIgnoringCase(type, "iso")) {
        leave(*index, State::Other, "a " + type + " drive, which kestrl does not write through");
      } else {
        leave(*index, State::Unknown, "a drive of type " + type + ", which kestrl does not know");
      }
      return;
    }
    const auto option = std::find_if(
        kHarmlessOptions.begin(), kHarmlessOptions.end(),
        [&](const Option& known) { return text::equalIgnoringCase(word, known.name); });
    if (option == kHarmlessOptions.end()) {
      leave(*index, State::Unknown, "the option " + word + ", which kestrl does not know");
      return;
    }
    // Steps over the value, which would otherwise be taken for the path: in "c -label GAMES /dos"
    // the path is /dos.
    if (option->takesValue) ++i;
  }
  if (!path) return;

  std::string directory = *path;
  // Looked for before "~" is replaced, so that a "$" or "%" in the home directory's own name does
  // not count.
  if (directory.find('$') != std::string::npos || directory.find('%') != std::string::npos) {
    leave(*index, State::Unknown,
          "a variable in the path, which the emulator does not put in its value");
    return;
  }
  if (directory == "~" || directory.starts_with("~/")) {
    if (home_.directory.empty()) {
      leave(*index, State::Unknown, "\"~\", with no home directory known (" + home_.whyNone + ")");
      return;
    }
    // Only the "~" is dropped: "~/dos" with the home /home/me becomes /home/me/dos.
    directory = home_.directory + directory.substr(1);
  }
  if (!names::isAbsoluteHostPath(directory, style_)) {
    leave(*index, State::Unknown,
          "a relative path, which the emulator takes from its own working directory");
    return;
  }
  // Unlike leave(), this only adds a note: a refused mount takes no letter, so a later line can
  // still mount it.
  if (!isDirectory_(directory)) {
    note(directory + " is no directory here, so the emulator refuses this mount");
    return;
  }
  // DOSBox describes the drive as "local directory " and the directory with
  // its final separator, in 256 bytes: a longer one overflows and ends it.
  const bool split = names::isSeparatorOf(style_, directory.back());
  // The separator is counted whether written or not: a path of 239 bytes without one counts as 240
  // and ends the run, while 239 bytes with it pass. Letters set by earlier lines keep their
  // entries.
  if (const std::size_t size = directory.size() + (split ? 0 : 1); size >= kLongestDirectory) {
    mounts_.ended = true;
    lines_.stopRunning();
    note("a directory of " + std::to_string(size) + " bytes with its final " +
         std::string(1, names::separatorOf(style_)) +
         ", which overflows DOSBox 0.74's description of a drive: DOSBox ends at this line, "
         "and runs none after it; " +
         driveName(*index) + " is left unset");
    return;
  }
  // The path is stored with "~" already replaced, and with a final separator only if the line had
  // one.
  mounts_.letters[*index] = {State::Directory, directory, files_.back(), number_};
}

// Only the letter matters here; the image's name and options are not read.
void AutoexecReader::Follower::imageMount(const std::vector<std::string>& words) {
  if (words.empty()) return;
  const auto index = letterOf(words[0]);
  if (!index || refusedAsTaken(*index)) return;
  leave(*index, State::Other, "a disk image, into which no host path leads");
}

// On an overflow the letters and notes gathered so far are dropped, as DOSBox runs none of the
// lines, and one note tells where it happened. overflowFile() can index files_ because
// Follower::beginFile() moves both on together.
AutoexecMounts AutoexecReader::Follower::finish() {
  if (!lines_.overflowed()) return std::move(mounts_);
  AutoexecMounts none;
  none.ended = true;
  none.notes.push_back(
      {files_[static_cast<std::size_t>(lines_.overflowFile())], lines_.overflowLine(),
       lines_.overflowText(),
       "here the [autoexec] lines, with the " + std::to_string(AutoexecLines::kOwnLines) +
           " bytes that DOSBox puts in itself, pass the " + std::to_string(AutoexecLines::kRoom) +
           " bytes of its AUTOEXEC.BAT: DOSBox 0.74 ends at start (\"Autoexec.bat file "
           "overflow\") and runs none of them, so they set no drive"});
  return none;
}

AutoexecReader::AutoexecReader(MountHome home, host::PathStyle style,
                               std::function<bool(const std::string&)> isDirectory)
    : follower_(std::make_unique<Follower>(std::move(home), style, std::move(isDirectory))) {}

// Defined here, where Follower is a complete type, as deleting it through a std::unique_ptr
// requires.
AutoexecReader::~AutoexecReader() = default;

void AutoexecReader::beginFile(std::string file) { follower_->beginFile(std::move(file)); }

bool AutoexecReader::take(std::string_view bytes) { return follower_->take(bytes); }

void AutoexecReader::endFile() { follower_->endFile(); }

AutoexecMounts AutoexecReader::finish() { return follower_->finish(); }

}  // namespace kestrl::dosbox
