/*
 * Turns the bytes of a labels file into Words, one line at a time, and stops at the first mistake
 * with a sentence that names the line. A line's name picks a slot among the groups or the words,
 * and its text must pass the checks before it fills that slot; a slot already filled means a name
 * given twice. On a mistake `words` keeps what earlier lines gave, so `mistake` is to be looked at
 * first.
 */
#include "labels/labels_file.h"

#include <optional>

#include "codepages/utf8.h"
#include "text/ascii.h"

namespace kestrl::labels {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kGroupPrefix = "group";

// The group a name such as "group7" stands for (0 to 11), if any.
std::optional<std::size_t> groupNamed(std::string_view name) {
  if (!name.starts_with(kGroupPrefix)) return std::nullopt;
  const std::optional<int> group = stats::AgeGroups::numbered(name.substr(kGroupPrefix.size()));
  if (!group) return std::nullopt;
  return static_cast<std::size_t>(*group);
}

// The match is exact, case included: "Under" is not found. The pointer is into the constant table
// and stays valid.
const WordKind* wordNamed(std::string_view name) {
  for (const WordKind& kind : kWordKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

// Appended piece by piece: GCC 12 at -O3 sees a false overlap in a chain of
// operator+ that begins with a literal.
std::string quotedCharacter(std::string_view character) {
  std::string quoted(1, '\'');
  quoted.append(character).append(1, '\'');
  return quoted;
}

// What is wrong with the characters of `text`, if anything.
std::string badCharacters(std::string_view text, bool onScreen) {
  std::string_view rest = text;
  codepages::Utf8Character character;
  while (!rest.empty()) {
    if (!codepages::takeUtf8(rest, character)) {
      // Counted from 1: with 3 of 4 bytes taken, `rest` holds 1 and byte 4 is named.
      return "the text is not UTF-8 (byte " + std::to_string(text.size() - rest.size() + 1) +
             " of it)";
    }
    const char32_t c = character.point;
    if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0)) return "the text holds a control character";
    if (onScreen && (c == '@' || c == '|')) {
      return "a label cannot hold " + quotedCharacter(character.bytes) +
             ", with which boards begin their codes";
    }
  }
  return {};
}

// What is wrong with the placeholders of a word's text, if anything.
std::string badPlaceholders(std::string_view text, const WordKind& kind) {
  bool low = false;
  bool high = false;
  // Each "{" must begin a placeholder of this word, so "{{low}" is refused at its first brace; a
  // placeholder may come more than once, and a lone "}" passes.
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    const std::string_view rest = text.substr(at);
    if (kind.low && rest.starts_with("{low}")) {
      low = true;
    } else if (kind.high && rest.starts_with("{high}")) {
      high = true;
    } else {
      // The caller passes only words that take a placeholder; for another the last choice here
      // would be wrong.
      return std::string(kind.name) + " takes " +
             (kind.low && kind.high ? "{low} and {high}"
              : kind.low            ? "{low}"
                                    : "{high}") +
             " in braces, nothing else";
    }
  }
  if (kind.low && !low) return std::string(kind.name) + " needs {low}, the group's youngest age";
  if (kind.high && !high) return std::string(kind.name) + " needs {high}, the group's oldest age";
  return {};
}

bool isLanguageTag(std::string_view tag) {
  if (tag.size() < 2 || tag.size() > 35 || tag.front() == '-' || tag.back() == '-') return false;
  for (const char c : tag) {
    if (!text::isAsciiLetter(c) && !text::isAsciiDigit(c) && c != '-') return false;
  }
  return true;
}

}  // namespace

std::string labelNames() {
  std::string names = "group1 to group" + std::to_string(stats::AgeGroups::kMostGroups);
  for (const WordKind& kind : kWordKinds) names += ", " + std::string(kind.name);
  return names;
}

LabelsFile readLabelsFile(std::string_view bytes) {
  // Words::text and the slots below use a Word's value as an index, so the table must keep the
  // order of the enum; the build stops if it does not.
  static_assert([] {
    for (std::size_t i = 0; i < kWordKinds.size(); ++i) {
      if (static_cast<std::size_t>(kWordKinds[i].word) != i) return false;
    }
    return true;
  }());
  LabelsFile file;
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!bytes.empty()) {
    ++number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string at = "line " + std::to_string(number) + ": ";
    const std::string_view content = text::trimmedOfBlanks(line);
    // Comments are skipped before their characters are checked, so they need not be UTF-8; they
    // still count as lines.
    if (content.empty() || content.front() == '#') continue;
    // Only the first "=" divides, so "users=a=b" gives the text "a=b".
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      file.mistake = at + "no NAME=TEXT";
      return file;
    }
    const std::string_view name = text::trimmedOfBlanks(content.substr(0, equals));
    const std::string_view text = text::trimmedOfBlanks(content.substr(equals + 1));
    const std::optional<std::size_t> group = groupNamed(name);
    const WordKind* kind = group ? nullptr : wordNamed(name);
    if (!group && kind == nullptr) {
      // A name with broken or control characters is shown as "?", to keep them out of the message.
      const std::string shown = badCharacters(name, false).empty() ? std::string(name) : "?";
      file.mistake = at + "'" + shown + "' is no name of a label (" + labelNames() + ")";
      return file;
    }
    std::optional<GivenText>& slot =
        group ? file.words.groups[*group] : file.words.words[static_cast<std::size_t>(kind->word)];
    if (slot) {
      file.mistake = at + std::string(name) + " is given twice (first on line " +
                     std::to_string(slot->line) + ")";
      return file;
    }
    std::string wrong = badCharacters(text, group.has_value() || kind->onScreen);
    // A group's own label has no `kind`, so braces in it are not checked.
    if (wrong.empty() && kind != nullptr && (kind->low || kind->high) && !text.empty()) {
      wrong = badPlaceholders(text, *kind);
    }
    if (wrong.empty() && kind != nullptr && kind->word == Word::Language && !text.empty() &&
        !isLanguageTag(text)) {
      wrong = "the language is a tag such as de or pt-BR";
    }
    if (!wrong.empty()) {
      file.mistake = at + wrong;
      return file;
    }
    // An empty text leaves the slot free: "under=" may be followed by another "under" line, but
    // after a filled one it counts as given twice.
    if (!text.empty()) slot = GivenText{std::string(text), number};
  }
  return file;
}

}  // namespace kestrl::labels
