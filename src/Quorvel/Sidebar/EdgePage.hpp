#pragma once

// The placeholder page that slides in when a swipe goes past the Spaces of
// the current profile: "New Space" beyond the last one, "Library" before the
// first. It sets no colour of its own and takes the foreground of the page
// around it, dimmed; it never takes the pointer (the pager sees to that).

#include "UI/Views.hpp"

namespace app {

struct EdgePage {
  bool newSpace = false;  // "New Space" beyond the last Space, else "Library" before the first

  static constexpr double spacing = 10;  // between the symbol and the title
  static constexpr double symbolSize = 26;
  static constexpr double titleSize = 14;
  static constexpr double opacity = 0.6;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
