/*
 * Makes each group's label twice, as UTF-8 and as bytes of the run's code page, and copies the web
 * page's words beside them. Groups are taken in order, and the first character that the page
 * cannot hold ends the work with a sentence, so the labels are complete only when `mistake` is
 * empty.
 */
#include "labels/group_labels.h"

#include "codepages/code_pages.h"
#include "codepages/encoding.h"
#include "codepages/transliteration.h"

namespace kestrl::labels {

namespace {

// "'ł' is not in code page 437 (code pages 852 hold it; --transliterate
// writes 'l')".
std::string notHeld(const codepages::Unheld& unheld, const codepages::CodePage& page,
                    bool transliterate) {
  std::string words =
      "'" + unheld.character + "' is not in code page " + std::to_string(page.number);
  std::string holding;
  int pages = 0;
  for (const int number : codepages::knownCodePages()) {
    if (codepages::byteOf(*codepages::codePageNumbered(number), unheld.point)) {
      holding += (pages++ == 0 ? "" : ", ") + std::to_string(number);
    }
  }
  std::string notes;
  if (pages > 0) {
    notes += (pages == 1 ? "code page " : "code pages ") + holding +
             (pages == 1 ? " holds it" : " hold it");
  }
  const std::string_view near = codepages::nearestAscii(unheld.point);
  // With transliteration on, a character gets here only when the encoder found nothing to write
  // for it, so the option is not suggested.
  if (!transliterate && !near.empty()) {
    notes += (notes.empty() ? "" : "; ") + std::string("--transliterate writes '") +
             std::string(near) + "'";
  } else if (transliterate) {
    notes += (notes.empty() ? "" : "; ") + std::string("no ASCII letter is near it");
  }
  if (!notes.empty()) words += " (" + notes + ")";
  return words;
}

}  // namespace

MadeLabels makeLabels(const Words& words, const stats::AgeGroups& groups,
                      const codepages::CodePage& page, bool transliterate) {
  MadeLabels made;
  Labels& labels = made.labels;
  for (int k = 0; k < groups.count(); ++k) {
    const auto& own = words.groups[static_cast<std::size_t>(k)];
    // A group's own label serves both forms as it stands, with no ages put in for braces.
    const GivenText text = own ? *own : labelFromEdges(words, groups, k, false);
    const GivenText screen = own ? *own : labelFromEdges(words, groups, k, true);
    // Only the screen form must fit the page; the other stays UTF-8.
    const codepages::EncodedText encoded = codepages::encodeText(screen.text, page, transliterate);
    if (encoded.unheld) {
      made.mistake = "line " + std::to_string(screen.line) + ": " +
                     notHeld(*encoded.unheld, page, transliterate);
      return made;
    }
    labels.transliterated = labels.transliterated || encoded.transliterated;
    labels.groups.push_back({text.text, encoded.bytes});
  }
  labels.ages = words.text(Word::Ages).text;
  labels.users = words.text(Word::Users).text;
  labels.countedOn = words.text(Word::CountedOn).text;
  labels.language = words.text(Word::Language).text;
  return made;
}

Labels englishLabels(const stats::AgeGroups& groups) {
  // The mistake can be dropped here: the default texts are plain ASCII, which code page 437 holds.
  return makeLabels(Words{}, groups, codepages::codePage437(), false).labels;
}

}  // namespace kestrl::labels
