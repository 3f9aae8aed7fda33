#pragma once

// The Profiles page: the sidebar's browser profiles with their number of
// Spaces, the picked profile's name and, for a Chrome profile, the Chrome
// profile folder it is tied to and whether its extension is connected; then
// the web search engine and the delay after which unviewed Today tabs go to
// the archive, both stored in the preferences at once.
//
// The picked profile is the one chosen in the list, else the first one. The
// connection line is worked out when the page redraws; it does not poll.

#include <string>
#include <vector>

#include "Quorvel/Settings/SettingsControls.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct ProfileSettings {
  SettingsModel* model = nullptr;

  // The archive delays offered, in hours.
  static const std::vector<settings::PopUpMenu::Entry>& archiveEntries();
  static std::vector<settings::PopUpMenu::Entry> engineEntries();
  // "Not chosen", then each of Chrome's profiles by name.
  static std::vector<settings::PopUpMenu::Entry> chromeEntries(const SettingsModel& model);

  // The profile the details show: the picked one, else the first; none
  // without profiles.
  static std::optional<sidebar::Profile> current(const SettingsModel& model);
  // "3 Spaces · Chromium": the count and whose profile it is.
  static std::string summary(const sidebar::SidebarState& state, const sidebar::Profile& profile,
                             const std::vector<std::string>& installed);
  // The browser a profile belongs to: Safari for Safari's; the browser of
  // the folder it is linked to; else the one browser installed; else
  // "Browser".
  static std::string browserOf(const sidebar::Profile& profile, const std::vector<std::string>& installed);
  // How a profile is added, naming the browser installed (`installed`, the
  // names), or saying which browsers work when none is.
  static std::string addingText(const std::vector<std::string>& installed);
  // The connection line of a Chrome profile.
  static std::string status(const SettingsModel& model, const sidebar::Profile& profile);
  // Choosing in the "Chrome profile" menu: "" unties the profile; a folder
  // ties it and starts linking it.
  static void chooseChromeFolder(SettingsModel& model, const std::string& key, const std::string& folder);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
