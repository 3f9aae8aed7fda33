#pragma once

// The What's New card: two features in two short items, and two buttons:
// "Take the tour" (Return) and "Got it" (Escape), which go to the window's
// WelcomeActions. The window runs the keys.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Views.hpp"

namespace app {

struct WhatsNewCard {
  // A stretch of an item's text, bold or not.
  struct Run {
    std::string text;
    bool bold = false;
    bool operator==(const Run&) const = default;
  };
  // The runs of a text in which the words between double asterisks are
  // bold; an unpaired "**" is kept as it stands.
  static std::vector<Run> runs(std::string_view text);

  struct Item {
    std::string symbol;
    std::string text;
  };
  static const std::vector<Item>& items();

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
