#pragma once

// The menu bar as data: the application's commands, grouped in the menus a
// user of the sidebar expects (the application, File, Edit, View, Spaces,
// Tabs, Archive, Window, Help). There is no global menu bar on this desktop:
// the same menu opens as a popup on F10 in any window of ours, and its key
// equivalents work while one of our windows has the keyboard.
//
// Items act on the sidebar that was made active last (`state`), read when
// the menu is built, or on the delegate through `Actions`. An item whose
// state is absent does nothing; no item is ever disabled.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Base/Defaults.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Alert.hpp"
#include "Quorvel/Library/LibrarySection.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "UI/Menu.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

struct SpaceCommands {
  // What the items ask of the controller.
  struct Actions {
    // Hides or shows the keyboard sidebar ("menu" source).
    std::function<void()> toggleSidebar;
    std::function<void()> newWindow;
    // Closes the active sidebar window.
    std::function<void()> closeWindow;
    // Puts the selected tab's address on the clipboard, plain or as Markdown.
    std::function<void(const sidebar::SidebarState&, bool markdown)> copyURL;
    // Opens the settings window, on that page when given.
    std::function<void(std::optional<std::string> page)> showSettings;
    // Presents an alert over the active sidebar.
    std::function<void(ui::Alert)> present;
    // Ends the application as a termination signal does.
    std::function<void()> quit;
    // The state's window opens its command bar; a split starts there.
    std::function<void(sidebar::SidebarState&, CommandBarTarget)> openCommandBar;
    std::function<void(sidebar::SidebarState&)> addSplit;
    // Opens the welcome and tour.
    std::function<void()> showWelcome;
    // Pauses or resumes.
    std::function<void(PauseRequest)> setPaused;
    // Opens, closes or toggles the Library over the state's window; opens it
    // on a section.
    std::function<void(sidebar::SidebarState&, LibraryRequest)> showLibrary;
    std::function<void(sidebar::SidebarState&, LibrarySection)> openLibrary;
  };

  // The preference behind "Record Test Session".
  static constexpr std::string_view recordTestSessionKey = sidebar::preference::recordTestSession;

  std::shared_ptr<sidebar::SidebarState> state;
  bool paused = false;
  bool recordTestSession = false;
  base::Defaults* defaults = nullptr;
  Actions actions;

  ui::Menu menu() const;

  // "Clear the Archive?": its first button (the default) clears the archive
  // of the state, when that is still there.
  static ui::Alert clearArchiveAlert(std::weak_ptr<sidebar::SidebarState> state);
};

}  // namespace app
