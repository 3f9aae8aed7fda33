#pragma once

// The Links page: what link routing does, and the button that opens the
// rule editor as a sheet over the window.

#include "Quorvel/Settings/SettingsModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct LinkSettings {
  SettingsModel* model = nullptr;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
