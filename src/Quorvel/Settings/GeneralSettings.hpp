#pragma once

// The General page: opening the sidebar at login (an autostart entry), the
// welcome and tour, and pausing. There is no row for automatic updates: this
// build has no updater.
//
// The login switch shows what the page last learnt of the autostart entry:
// read once when first shown, and again only after a change failed, so a
// refused change leaves the switch on the real state. The pause switch shows
// the "paused" preference, which only the controller writes; the page asks
// for the change through the window's SettingsActions, and "Show" opens the
// welcome the same way (disabled before the window has a state).

#include "Quorvel/Settings/SettingsModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct GeneralSettings {
  SettingsModel* model = nullptr;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
