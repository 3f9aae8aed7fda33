#pragma once

// The What's New card: two features in two short items, and two buttons:
// "Take the tour" (Return) and "Got it" (Escape), which go to the window's
// WelcomeActions. The window runs the keys.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Views.hpp"

namespace app {

struct WhatsNewCard {
  // The one browser installed, which the items name ("Chromium"); none
  // when several or none are, and the items say "browser".
  std::optional<std::string> browser;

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
  static std::vector<Item> items(const std::optional<std::string>& browser);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
