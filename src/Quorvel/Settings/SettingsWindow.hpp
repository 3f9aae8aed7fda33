#pragma once

// The settings window: one titled, closable window of 684 × 560 with a
// toolbar of five tabs (General, Profiles, Links, Shortcuts, Advanced), each
// showing its page in a vertical scroll view. It is made on the first `show`
// and kept for the rest of the run: closing it only takes it off the screen,
// and the next `show` brings back the same window with the same page state.
//
// Every `show` acts on the state it is given (the window that opened the
// settings last), selects the tab when one is given (none keeps the tab
// shown last, General at first), centres the window on the main screen and
// brings it to the front as the key window. The window is titled
// "Settings", whichever tab shows: the toolbar names the tab.
//
// Escape closes the window, as its close button does, unless something
// inside it takes the key first: the link-routing rule editor, a sheet over
// the whole window that closes with "Close" or Escape, or a field editing.
//
// Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "Base/Signal.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

class SettingsWindow {
 public:
  using Tab = SettingsTab;
  struct TabInfo {
    Tab tab;
    std::string_view label;
    std::string_view symbol;
  };
  static constexpr std::array<TabInfo, 5> tabs{{
      {Tab::general, "General", "gearshape"},
      {Tab::profiles, "Profiles", "person.crop.circle"},
      {Tab::links, "Links", "link"},
      {Tab::shortcuts, "Shortcuts", "keyboard"},
      {Tab::advanced, "Advanced", "slider.horizontal.3"},
  }};
  static const TabInfo& info(Tab tab) { return tabs[static_cast<std::size_t>(tab)]; }

  static constexpr double width = 684;
  static constexpr double height = 560;
  static constexpr double toolbarHeight = 52;
  static constexpr std::string_view title = "Settings";

  SettingsWindow(WindowContext& context, SettingsServices services);
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  void show(std::shared_ptr<sidebar::SidebarState> state, std::optional<Tab> tab);

  // The window; null before the first show.
  WindowHost* host() const { return host_.get(); }
  SettingsModel& model() { return model_; }

  // The whole content of the window: the toolbar and the selected page,
  // with the rule editor's sheet over it while it is shown. Escape that
  // nothing inside takes runs `close`, when given.
  struct Content {
    SettingsModel* model = nullptr;
    std::function<void()> close;
    ui::View body(ui::Ctx& ctx) const;
  };
  // The page of a tab.
  static ui::View page(SettingsModel& model, Tab tab);

 private:
  void build();

  WindowContext& context_;
  SettingsModel model_;
  std::unique_ptr<WindowHost> host_;
  std::vector<base::Subscription> subscriptions_;
};

}  // namespace app
