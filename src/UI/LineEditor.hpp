#pragma once

// The editing rules of a one-line text field, on plain values: a UTF-8 text
// and a selection (anchor and caret as byte offsets, always on character
// boundaries). The caret moves by user-perceived characters (a letter with
// its accents, an emoji with its joiners) or, with the word modifier, by
// words; typing replaces the selection.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct TextSelection {
  std::size_t anchor = 0;
  std::size_t caret = 0;
  bool operator==(const TextSelection&) const = default;

  std::size_t start() const { return anchor < caret ? anchor : caret; }
  std::size_t end() const { return anchor < caret ? caret : anchor; }
  bool empty() const { return anchor == caret; }
  static TextSelection at(std::size_t offset) { return {offset, offset}; }
};

class LineEditor {
 public:
  enum class Unit { character, word, line };
  enum class Extend { no, yes };

  LineEditor(std::string text, TextSelection selection);

  const std::string& text() const { return text_; }
  const TextSelection& selection() const { return selection_; }

  // Moves the caret; without extending, a selection collapses to its edge
  // on that side first.
  void moveLeft(Unit unit, Extend extend);
  void moveRight(Unit unit, Extend extend);
  // Puts the caret at `offset` (moved back onto a character boundary).
  void moveTo(std::size_t offset, Extend extend);
  void selectAll();
  // The word (or the run of other characters) at `offset`.
  void selectWord(std::size_t offset);

  // Replaces the selection with `text`, leaving the caret after it. Line
  // breaks become spaces, other control characters are dropped.
  void insert(std::string_view text);
  // Deletes the selection, or the character (or word) before or after the caret.
  void deleteBackward(Unit unit);
  void deleteForward(Unit unit);

  // The offsets between characters, from 0 to the text's size.
  static std::vector<std::size_t> characterBoundaries(std::string_view text);
  // `offset` moved back onto the nearest character boundary at or before it.
  static std::size_t snapped(std::string_view text, std::size_t offset);

 private:
  std::size_t previous(std::size_t offset, Unit unit) const;
  std::size_t next(std::size_t offset, Unit unit) const;

  std::string text_;
  TextSelection selection_;
};

}  // namespace ui
