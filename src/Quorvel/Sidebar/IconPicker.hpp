#pragma once

// The small dark panel in which the user chooses a Space's icon: an emoji,
// browsed by category or found by keyword, or one of 56 symbol names. It
// changes no model: the presenter gives the current icon, says whether
// removing it is offered, and receives the choice through `pick` (nothing
// when the icon is removed); storing the choice and closing the picker are
// the presenter's business. Every cell is drawn by SpaceIcon, so legacy
// names and emoji look as they do in the sidebar.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Views.hpp"

namespace app {

struct IconPicker {
  std::optional<std::string> current;
  bool canRemove = false;
  std::function<void(std::optional<std::string>)> pick;

  struct Emoji {
    std::string_view emoji;
    // Lower-case words separated by single blanks, searched as one string.
    std::string_view keywords;
  };
  struct Category {
    std::string_view symbol;  // the category's button
    std::span<const Emoji> entries;
  };
  static constexpr int categoryCount = 8;

  // The symbol names of the Icon tab, in display order; "triangle", "grid",
  // "book" and "planet" are legacy icon names, stored as they are.
  static std::span<const std::string_view> glyphs();
  // The eight emoji categories, in order.
  static std::span<const Category> emojiSets();
  // What the Emoji tab shows: with a query that is empty once lower-cased and
  // stripped of blanks and tabs, the category's emoji; otherwise every emoji
  // whose keywords contain the query, in category order.
  static std::vector<std::string_view> emojis(std::string_view query, int category);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
