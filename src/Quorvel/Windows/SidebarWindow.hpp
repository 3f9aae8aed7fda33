#pragma once

// One sidebar window: its id in the window model, the browser profile it
// serves, its sidebar state over the shared data, its panel, and why the
// panel is or is not shown. Made by the launch's restore and by an opened
// change; owned by the application delegate's list of windows; compared by
// identity and by id.

#include <memory>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Base/Signal.hpp"
#include "SidebarCore/EdgeTrigger.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "SidebarCore/Visibility.hpp"
#include "Quorvel/CommandBar/CommandBar.hpp"
#include "Quorvel/Windows/SidebarPanel.hpp"

namespace app {

class SidebarWindow {
 public:
  // Builds the record and its panel, which shows the sidebar view of
  // `state`; the panel is not put on screen.
  SidebarWindow(sidebar::SidebarWindows::WindowID id, std::string profile,
                std::shared_ptr<sidebar::SidebarState> state, WindowContext& context, Headless headless);
  SidebarWindow(const SidebarWindow&) = delete;
  SidebarWindow& operator=(const SidebarWindow&) = delete;

  const sidebar::SidebarWindows::WindowID id;
  const std::string profile;
  const std::shared_ptr<sidebar::SidebarState> state;

  SidebarPanel& panel() { return panel_; }
  const SidebarPanel& panel() const { return panel_; }

  // Why the panel is or is not on screen.
  sidebar::Visibility visibility;
  // The screen-edge reveal of a hidden sidebar.
  sidebar::EdgeTrigger edge{sidebar::SidebarWindows::sidebarWidth};
  // Polls the pointer while the sidebar is hidden.
  base::Timer edgeTimer;
  // The window's own command bar over its page, made when the delegate
  // wires the window.
  std::unique_ptr<CommandBar> commandBar;
  // What the delegate connected to the window's panel and state; they end
  // with the window.
  std::vector<base::Subscription> wiring;

 private:
  SidebarPanel panel_;
  // Lets go of the state's dragged item when a drag of the panel ends.
  base::Subscription dragEnd_;
};

}  // namespace app
