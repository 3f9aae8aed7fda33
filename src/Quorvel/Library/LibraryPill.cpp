/*
 * Draws the pill as one row on a black capsule: the title, then a light cap for each key name of
 * the library shortcut.
 */
#include "Quorvel/Library/LibraryPill.hpp"

#include "Quorvel/Common/Shortcuts.hpp"

namespace app {

namespace {

// The padding counts towards the minimum width: a letter 8 wide comes to 16 and is raised to 20,
// while a word 30 wide gives a cap of 38. Equal minimum and maximum heights keep the caps level.
ui::View keyCap(const std::string& key) {
  // Words such as "Shift" are wider than the square cap of a letter: the
  // cap grows to hold them.
  return ui::Text(key)
      .font(ui::Font::system(11, ui::Font::Weight::bold))
      .foreground(ui::Color::black())
      .lineLimit(1)
      .padding(ui::Edges::horizontal, 4)
      .frame({.minWidth = LibraryPill::capSide, .minHeight = LibraryPill::capSide, .maxHeight = LibraryPill::capSide})
      .background(ui::RoundedRectangle(LibraryPill::capRadius).fill(LibraryPill::capFill));
}

}  // namespace

std::vector<std::string> LibraryPill::keyCaps(const base::KeyChord& chord) { return base::keyNames(chord); }

ui::View LibraryPill::body(ui::Ctx&) const {
  std::vector<ui::View> items{
      ui::Text(std::string(title)).font(ui::Font::system(13, ui::Font::Weight::semibold)).lineLimit(1)};
  for (const std::string& key : keyCaps(shortcuts::library)) items.push_back(keyCap(key));
  return ui::HStack(spacing, std::move(items))
      .foreground(ui::Color::white())
      .padding(ui::EdgeInsets{.leading = 12, .trailing = 8})
      .frame({.height = height})
      .background(ui::Capsule().fill(ui::Color::black()));
}

}  // namespace app
