/*
 * Edits one line of text by turning every operation into byte offsets that ICU's boundaries allow.
 * The private steps previous and next find where a move ends, and moveTo snaps the result. Both
 * deletions stretch an empty selection over what has to go and then insert nothing, so insert is
 * the one place where the text changes after construction.
 */
#include "UI/LineEditor.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

// A half-open byte range; the segments of a text follow each other without gaps.
struct Segment {
  std::size_t start;
  std::size_t end;
  bool word;
};

// ICU's boundaries over the UTF-8 bytes themselves (its native indices are
// byte offsets). `words`: word boundaries, each segment marked as a word or not.
std::vector<Segment> segments(std::string_view text, bool words) {
  std::vector<Segment> out;
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(words ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
                                               : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status)) it->setText(ut, status);
  if (U_FAILURE(status) || !it) {
    // Without ICU's rules every byte stands alone; never expected.
    for (std::size_t i = 0; i < text.size(); ++i) out.push_back({i, i + 1, true});
    utext_close(ut);
    return out;
  }
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    // Spaces and punctuation carry the status UBRK_WORD_NONE. "ab cd" gives 0-2 as a word, 2-3 as
    // none and 3-5 as a word.
    const bool word = !words || it->getRuleStatus() != UBRK_WORD_NONE;
    out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end), word});
  }
  utext_close(ut);
  return out;
}

std::string cleaned(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Bytes of multi-byte UTF-8 characters are 0x80 and up, which a signed char would turn
    // negative and the test below would drop.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += ' ';
    } else if (u >= 0x20 && u != 0x7F) {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::size_t> LineEditor::characterBoundaries(std::string_view text) {
  // Starts with 0, so even an empty text has one boundary.
  std::vector<std::size_t> out{0};
  for (const Segment& s : segments(text, false)) out.push_back(s.end);
  return out;
}

std::size_t LineEditor::snapped(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  const std::vector<std::size_t> bounds = characterBoundaries(text);
  // Finds the first boundary past the offset and steps back one. With boundaries 0 and 3, offset 2
  // gives 0. The leading 0 guarantees that there is one to step back to.
  auto it = std::upper_bound(bounds.begin(), bounds.end(), offset);
  return *(it - 1);
}

LineEditor::LineEditor(std::string text, TextSelection selection) : text_(std::move(text)) {
  selection_ = {snapped(text_, selection.anchor), snapped(text_, selection.caret)};
}

// The start of the last word that begins before the offset: in "ab cd", 5 and 4 give 3, and 3
// gives 0.
std::size_t LineEditor::previous(std::size_t offset, Unit unit) const {
  if (unit == Unit::line || offset == 0) return 0;
  const std::vector<Segment> parts = segments(text_, unit == Unit::word);
  std::size_t result = 0;
  for (const Segment& s : parts) {
    if (s.start >= offset) break;
    if (s.word) result = s.start;
  }
  return result;
}

// The end of the first word that ends past the offset: in "ab cd", 2 skips the space and gives 5.
// With no word left it is the end of the text.
std::size_t LineEditor::next(std::size_t offset, Unit unit) const {
  if (unit == Unit::line) return text_.size();
  for (const Segment& s : segments(text_, unit == Unit::word)) {
    if (s.end > offset && s.word) return s.end;
  }
  return text_.size();
}

void LineEditor::moveLeft(Unit unit, Extend extend) {
  if (extend == Extend::no && !selection_.empty()) {
    selection_ = TextSelection::at(selection_.start());
    return;
  }
  moveTo(previous(selection_.caret, unit), extend);
}

void LineEditor::moveRight(Unit unit, Extend extend) {
  if (extend == Extend::no && !selection_.empty()) {
    selection_ = TextSelection::at(selection_.end());
    return;
  }
  moveTo(next(selection_.caret, unit), extend);
}

void LineEditor::moveTo(std::size_t offset, Extend extend) {
  const std::size_t caret = snapped(text_, offset);
  // The anchor may lie after the caret; start() and end() sort them.
  selection_ = extend == Extend::yes ? TextSelection{selection_.anchor, caret} : TextSelection::at(caret);
}

void LineEditor::selectAll() { selection_ = {0, text_.size()}; }

void LineEditor::selectWord(std::size_t offset) {
  const std::vector<Segment> parts = segments(text_, true);
  for (const Segment& s : parts) {
    // The end of the text lies in no half-open range, so there the last segment is taken.
    if (offset >= s.start && (offset < s.end || (offset == text_.size() && s.end == offset))) {
      selection_ = {s.start, s.end};
      return;
    }
  }
  selection_ = TextSelection::at(snapped(text_, offset));
}

void LineEditor::insert(std::string_view text) {
  const std::string clean = cleaned(text);
  const std::size_t start = selection_.start();
  text_.replace(start, selection_.end() - start, clean);
  // Counts the cleaned bytes, since dropped characters take no room.
  selection_ = TextSelection::at(start + clean.size());
}

void LineEditor::deleteBackward(Unit unit) {
  // At the start of the text previous gives 0, the selection stays empty and nothing is deleted.
  if (selection_.empty()) selection_.anchor = previous(selection_.caret, unit);
  insert({});
}

void LineEditor::deleteForward(Unit unit) {
  if (selection_.empty()) selection_.anchor = next(selection_.caret, unit);
  insert({});
}

}  // namespace ui
