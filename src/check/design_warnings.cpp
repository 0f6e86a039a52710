/*
 * Turns what a dry run learnt about the screen's design into sentences of warning.
 * designWarnings() gives an empty list when the facts hold no design; otherwise one DesignWarnings
 * object runs its checks in a fixed order, each adding to a shared list through warn(). The checks
 * of the template need its art and are passed over without it, while those of labels, letters and
 * hidden counts run either way. The facts are read and never changed.
 */
#include "check/design_warnings.h"

#include <set>
#include <string_view>

#include "check/check_warnings.h"
#include "codepages/code_pages.h"
#include "codepages/encoding.h"
#include "dry_run/check_facts.h"
#include "screen/board_codes.h"
#include "screen/shown_counts.h"
#include "screen/text_screen.h"
#include "template/template_art.h"
#include "text/shown_text.h"

namespace kestrl::check {

namespace {

using templates::CodeName;

// "{#5}" and the like as a template writes them.
// (Appended piece by piece: GCC 12 at -O3 sees a false overlap in a chain of
// operator+ that begins with a literal.)
std::string braced(CodeName name, int group) {
  std::string code(1, '{');
  code.append(templates::codeText(name, group)).append(1, '}');
  return code;
}

// The bytes of a code page as the UTF-8 of what the page shows.
std::string shownIn(const codepages::CodePage& page, std::string_view bytes) {
  std::string shown;
  // Each byte is one character of the page, so the result may be longer in bytes than the input.
  // The cast keeps bytes from 128 up from turning negative where char is signed.
  for (const char byte : bytes)
    shown += codepages::utf8GlyphOf(page, static_cast<unsigned char>(byte));
  return shown;
}

// Holds references into the facts, which must outlive it.
class DesignWarnings {
 public:
  // The facts must hold a design: it is dereferenced here without a test, so designWarnings()
  // tests it first.
  explicit DesignWarnings(const dry_run::CheckFacts& facts)
      : facts_(facts), design_(*facts.design) {}

  // Moves the list out at the end, so it is to be called once for each object.
  std::vector<std::string> all() {
    // The four checks inside, and shows(), dereference the art without testing it themselves.
    if (design_.art) {
      aboutCodes();
      aboutGroupsShown();
      aboutBoardCodes();
      aboutFilling();
    }
    aboutLabels();
    aboutLetters();
    aboutHiddenCounts();
    return std::move(warnings_);
  }

 private:
  void aboutCodes();
  void aboutGroupsShown();
  void aboutBoardCodes();
  void aboutFilling();
  void aboutLabels();
  void aboutLetters();
  void aboutHiddenCounts();
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  // Groups count from 0 in the code and from 1 in the text: k = 0 gives "group 1", followed by its
  // label in brackets if there is one.
  std::string groupName(int k) const {
    std::string name = "group " + std::to_string(k + 1);
    if (static_cast<std::size_t>(k) < design_.labels.groups.size()) {
      name += " (" + text::visible(design_.labels.groups[static_cast<std::size_t>(k)].text) + ")";
    }
    return name;
  }
  // Whether a kept line of the template holds a code of that name.
  bool shows(CodeName name, int group = -1) const;

  const dry_run::CheckFacts& facts_;
  const steps::ScreenDesignRead& design_;
  std::vector<std::string> warnings_;
};

bool DesignWarnings::shows(CodeName name, int group) const {
  for (const templates::ArtLine& line : design_.art->lines) {
    // A line that reaches a group past the last one is not kept, so its codes do not count as
    // shown: with 5 groups (0 to 4), a line whose lastGroup is 5 is passed over.
    if (line.lastGroup >= design_.groups.count()) continue;
    for (const templates::Piece& piece : line.pieces) {
      // A negative group, the default, matches the name whatever its group, as codes such as the
      // total need.
      if (piece.field && piece.field->name == name && (group < 0 || piece.field->group == group)) {
        return true;
      }
    }
  }
  return false;
}

void DesignWarnings::aboutCodes() {
  for (const templates::UnknownCode& code : design_.art->unknown) {
    warn("The template's line " + std::to_string(code.line) + " holds " +
         text::quoted(code.written) +
         ", which is no code of kestrl's: the screen shows it as it stands.");
  }
}

void DesignWarnings::aboutGroupsShown() {
  for (int k = 0; k < design_.groups.count(); ++k) {
    // Either the count or the bar is enough for a group to be shown.
    if (shows(CodeName::Count, k) || shows(CodeName::Bar, k)) continue;
    warn("The template never shows " + groupName(k) + ": it holds neither " +
         braced(CodeName::Count, k) + " nor " + braced(CodeName::Bar, k) + ".");
  }
}

void DesignWarnings::aboutBoardCodes() {
  const bool ansi = design_.art->kind == templates::ArtKind::Ans;
  // Unlike shows(), this goes through all the template's lines, whichever groups they reach.
  for (const templates::ArtLine& line : design_.art->lines) {
    std::string art;
    for (const templates::Piece& piece : line.pieces) {
      art += piece.art;
      // The field is stood in for by the colours before it and a blank, so that the art on its two
      // sides is not joined into a code that the template does not hold.
      if (piece.field) art += piece.field->coloursBefore + " ";
    }
    const std::string where = "The template's line " + std::to_string(line.number) + " holds ";
    for (const screen::FoundCode& code : screen::boardCodesIn(art)) {
      if (code.kind != screen::BoardCode::Colour) {
        warn(where + boardCodeWords(code) + ".");
      } else if (ansi) {
        // A display screen's colours are its "@X" codes; in ANSI art one is
        // a board's code all the same.
        warn(where + boardCodeWords(code) +
             ": a board that reads such codes changes its colours there.");
      }
    }
  }
}

void DesignWarnings::aboutFilling() {
  for (const templates::FillNote& note : facts_.fillNotes) {
    const std::string where =
        text::quoted(note.written) + " on the template's line " + std::to_string(note.line);
    // The value as callers see its characters.
    const std::string value = text::quoted(shownIn(*design_.codePage, note.value));
    if (note.kind == templates::FillNote::Kind::TooLong) {
      // The length is taken from the code page's bytes, one a character; the UTF-8 in `value`
      // could count more.
      warn(where + " holds " + value + ", " + std::to_string(note.value.size()) +
           " characters in a field of " + std::to_string(note.width) +
           ": it is written whole, and the rest of the line moves right.");
    } else {
      warn(where + " holds " + value +
           ", which would make a board code with the art beside it: a blank is put between them.");
    }
  }
  for (const dry_run::CheckFacts::LineWidth& width : facts_.filledLineWidths) {
    // A line that ends exactly in the last column still fits and gives no warning.
    if (width.columns <= screen::kColumns) continue;
    warn("The template's line " + std::to_string(width.line) + " reaches column " +
         std::to_string(width.columns) + " once filled: the board's " +
         std::to_string(screen::kColumns) + "-column screen goes on with it in the next row.");
  }
}

void DesignWarnings::aboutLabels() {
  // Starts at the first index without a group: with 5 groups that is k = 5, the sixth label.
  for (int k = design_.groups.count(); k < stats::AgeGroups::kMostGroups; ++k) {
    const auto& given = design_.words.groups[static_cast<std::size_t>(k)];
    if (!given) continue;
    warn("The labels file's line " + std::to_string(given->line) + " gives group" +
         std::to_string(k + 1) + ", but there are " + std::to_string(design_.groups.count()) +
         " groups: no screen shows it.");
  }
}

void DesignWarnings::aboutLetters() {
  const codepages::CodePage& page = *design_.codePage;
  // Compared with itself, code page 437 can show no letter otherwise.
  if (page.number == 437) return;
  // Sets name a letter once however many labels use it, in the order of the bytes.
  std::set<unsigned char> alike;
  std::set<unsigned char> unlike;
  for (const labels::GroupLabel& label : design_.labels.groups) {
    for (const char c : label.screen) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 128) continue;
      (codepages::showsAlikeAs437(page, byte) ? alike : unlike).insert(byte);
    }
  }
  if (unlike.empty()) return;
  std::string seen;
  for (const unsigned char byte : unlike) {
    // The same byte is read through both pages: 0xB5 of code page 850 gives "Á as ╡".
    const std::string one(1, static_cast<char>(byte));
    seen.append(seen.empty() ? "" : ", ").append(shownIn(page, one));
    seen.append(" as ").append(shownIn(codepages::codePage437(), one));
  }
  std::string safe;
  for (const unsigned char byte : alike) {
    safe.append(safe.empty() ? "" : " ")
        .append(shownIn(page, std::string(1, static_cast<char>(byte))));
  }
  warn(
      "Boards that take their screens for code page 437 and convert them for their callers (to "
      "UTF-8, say) show the labels' " +
      seen + "; " +
      (safe.empty() ? std::string("none of their letters beyond ASCII shows as written there")
                    : "of their letters beyond ASCII only " + safe + " show as written there") +
      ".");
}

// With one group hidden, a total gives its count away: 50 in all with 20 and 27 shown leaves 3.
// With two hidden, only their sum follows, so no warning is given.
void DesignWarnings::aboutHiddenCounts() {
  // A limit of 0 hides nothing, and without a scan there are no counts to judge.
  if (facts_.hideBelow == 0 || !facts_.scan) return;
  int hidden = -1;
  int hiddenGroups = 0;
  for (int k = 0; k < design_.groups.count(); ++k) {
    if (screen::isHidden(facts_.buckets.counter(k), facts_.hideBelow)) {
      // Keeps the last hidden group, which is the one meant, since the code goes on only when
      // exactly one is hidden.
      hidden = k;
      ++hiddenGroups;
    }
  }
  if (hiddenGroups != 1) return;
  std::string gives;
  if (design_.art && (shows(CodeName::Total) || shows(CodeName::Records))) {
    gives = "the template shows " +
            braced(shows(CodeName::Total) ? CodeName::Total : CodeName::Records, -1);
  } else {
    // The JSON summary is looked for only when the template itself gives no total; if neither
    // does, there is nothing to subtract from.
    for (const dry_run::CheckFacts::Form& form : facts_.forms) {
      if (form.kind == settings::FormKind::Json) gives = "the JSON summary gives the records";
    }
  }
  if (gives.empty()) return;
  warn("Only " + groupName(hidden) + " is hidden by --hide-below, and " + gives +
       ": its count is the total less the counts shown. Hide more (a higher --hide-below, fewer "
       "groups), or show no total.");
}

}  // namespace

std::vector<std::string> designWarnings(const dry_run::CheckFacts& facts) {
  if (!facts.design) return {};
  return DesignWarnings(facts).all();
}

}  // namespace kestrl::check
