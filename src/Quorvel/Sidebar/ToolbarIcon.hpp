#pragma once

// A square icon button of the sidebar's toolbar: a symbol in the muted colour
// that lights under the pointer when it has something to do. Its label is
// its tooltip and what assistive technologies read.

#include <functional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "UI/Views.hpp"

namespace app {

struct ToolbarIcon {
  std::string name;   // symbol name
  std::string label;  // help text and accessibility label
  Theme theme;
  std::function<void()> action;  // none: the icon ignores clicks and never lights

  static constexpr double side = 32;
  static constexpr double cornerRadius = 7;
  static constexpr double symbolSize = 14;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
