#pragma once

// What the settings window's pages share: the sidebar state they act on, the
// services they reach the desktop and the controller through, and the page
// state that must outlive a switch of tabs and a closed window (the window
// is kept for the whole run, and with it what its pages remember: the
// import note, the login switch, the picked profile, the open rule editor).
//
// The state is the one of the window that opened the settings last: a
// second sidebar window's "Settings…" shows that window's Spaces and rules.
// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/Observed.hpp"
#include "Base/Result.hpp"
#include "Base/Signal.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace app {

// The tabs, in toolbar order (also their index).
enum class SettingsTab { general, profiles, links, shortcuts, advanced };

// What the settings know of the Chrome-family browsers: their profiles as
// (folder, name), and the names of the browsers installed, in the browser
// table's order.
struct BrowserFacts {
  std::vector<std::pair<std::string, std::string>> profiles;
  std::vector<std::string> installed;
  bool operator==(const BrowserFacts&) const = default;
};

// What the settings pages reach the desktop and the controller through. The
// controller fills every member; none has a default, and the settings window
// refuses to be built while one is missing (`complete`).
struct SettingsServices {
  // The application's preferences ("paused", "searchEngine",
  // "archiveAfterHours"). A model without them (a page shown on its own)
  // reads every switch at its default.
  base::Defaults* defaults = nullptr;

  // The login item: whether it is on now, and turning it on or off.
  std::function<bool()> loginEnabled;
  std::function<base::Status(bool on)> setLoginEnabled;

  // The extension identities connected now, and the start of linking a
  // sidebar profile to a Chrome profile folder.
  std::function<std::set<std::string>()> connected;
  std::function<void(const std::string& profileKey, const std::string& folder)> linkChromeFolder;
  // Reads the browsers' profiles and which browsers are installed; asked
  // each time the window is shown, so a browser installed meanwhile is
  // offered without a restart.
  std::function<BrowserFacts()> browsers;

  // The labels of our shortcuts another program holds ("Ctrl+Alt+→"); read
  // while a page is built, so an observed source rebuilds it.
  std::function<std::set<std::string>()> takenShortcuts;

  // The folder whose Arc files are imported, worked out at each import.
  std::function<std::filesystem::path()> arcFolder;
  // The application's data folder, and showing it in the file manager.
  std::filesystem::path dataFolder;
  std::function<base::Status(const std::filesystem::path&)> reveal;

  // Asks the user where to save a file, proposing `name`; `done` runs once
  // with the chosen path, nothing when the user cancelled, or why the place
  // chosen cannot be saved to.
  using SaveChoice = base::Result<std::optional<std::filesystem::path>>;
  using SaveDone = std::function<void(SaveChoice)>;
  std::function<void(const std::string& name, SaveDone done)> chooseSaveFile;
  // Asks the user for a file (or a folder) to open, in a chooser titled
  // `title` that says `prompt`; `done` runs once with the chosen path,
  // nothing when the user cancelled, or why what was chosen cannot be read.
  using OpenChoice = SaveChoice;
  using OpenDone = std::function<void(OpenChoice)>;
  std::function<void(const std::string& title, const std::string& prompt, OpenDone done)> chooseOpenFile;

  bool complete() const {
    return defaults && loginEnabled && setLoginEnabled && connected && linkChromeFolder && browsers && takenShortcuts &&
           arcFolder && reveal && chooseSaveFile && chooseOpenFile;
  }
};

class SettingsModel {
 public:
  explicit SettingsModel(SettingsServices services);
  SettingsModel(const SettingsModel&) = delete;
  SettingsModel& operator=(const SettingsModel&) = delete;

  SettingsServices& services() { return services_; }
  const SettingsServices& services() const { return services_; }

  // The state the pages act on; null before the first show.
  sidebar::SidebarState* state() const { return state_().get(); }
  void setState(std::shared_ptr<sidebar::SidebarState> state) { state_.set(std::move(state)); }

  SettingsTab tab() const { return tab_(); }
  void setTab(SettingsTab tab) { tab_.set(tab); }
  base::Signal<>& tabChanged() { return tab_.changed(); }

  // A preference the pages show, read so that a change of it redraws them.
  std::optional<bool> boolPreference(std::string_view key) const;
  std::optional<std::int64_t> intPreference(std::string_view key) const;
  std::optional<std::string> stringPreference(std::string_view key) const;
  void setPreference(std::string_view key, nlohmann::json value);

  // General: the login switch, read from the system when first needed and
  // after a failed change only.
  bool atLogin();
  // Asks for the change; a refusal leaves the switch showing the real
  // state, without a second attempt.
  void setAtLogin(bool on);

  // Profiles: the browsers as last read (empty before the first read), and
  // reading them again.
  const BrowserFacts& browsers() const { return browsers_(); }
  void readBrowsers();
  // The one browser installed, by its name ("Chromium"); none when several
  // or none are.
  std::optional<std::string> soleBrowser() const;

  // Profiles: the profile picked in the list.
  std::optional<std::string> selectedProfile() const { return selected_(); }
  void setSelectedProfile(std::optional<std::string> key) { selected_.set(std::move(key)); }

  // Links: whether the rule editor is shown.
  bool showATC() const { return showATC_(); }
  void setShowATC(bool shown) { showATC_.set(shown); }

  // Advanced: the outcome of the last import, and of the last export when it
  // failed.
  std::optional<std::string> imported() const { return imported_(); }
  void setImported(std::optional<std::string> text) { imported_.set(std::move(text)); }
  std::optional<std::string> exportStatus() const { return exportStatus_(); }
  void setExportStatus(std::optional<std::string> text) { exportStatus_.set(std::move(text)); }

 private:
  SettingsServices services_;
  base::Observed<std::shared_ptr<sidebar::SidebarState>> state_;
  base::Observed<SettingsTab> tab_{SettingsTab::general};
  // Counts preference changes: the pages read it to redraw after one.
  base::Observed<int> preferences_{0};
  std::vector<base::Subscription> watched_;
  base::Observed<std::optional<bool>> atLogin_;
  base::Observed<BrowserFacts> browsers_;
  base::Observed<std::optional<std::string>> selected_;
  base::Observed<bool> showATC_{false};
  base::Observed<std::optional<std::string>> imported_;
  base::Observed<std::optional<std::string>> exportStatus_;
};

}  // namespace app
