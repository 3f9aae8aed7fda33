#pragma once

// One row of a settings page: its symbol, its label with an optional note
// under it, and the control at the trailing end.
//
//   SettingRow{.icon = "power", .label = "Open the sidebar when I log in", .control = toggle}

#include <optional>
#include <string>

#include "UI/Views.hpp"

namespace app {

struct SettingRow {
  std::string icon;
  std::string label;
  std::optional<std::string> note;
  ui::View control;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
