// The menu bar: built from the current sidebar whenever it is asked for,
// opened as a popup on F10 in the window that has the keyboard, and its key
// equivalents run while one of our windows has it.

#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

namespace {

// Items whose key another program holds show it struck through: the key
// does nothing while that program holds it.
void markTaken(std::vector<ui::MenuItem>& items, const std::set<std::string>& taken) {
  for (ui::MenuItem& item : items) {
    if (item.shortcut && taken.contains(HotKeys::label(*item.shortcut))) item.keyTaken = true;
    markTaken(item.children, taken);
  }
}

}  // namespace

SpaceCommands AppDelegate::menuBar() {
  base::WeakPtr<AppDelegate> alive = weak();
  auto delegate = [this, alive](std::function<void(AppDelegate&)> action) {
    return [this, alive, action = std::move(action)] {
      if (alive) action(*this);
    };
  };
  SpaceCommands commands{
      .state = current().state(),
      .paused = pausing_.paused(),
      .recordTestSession = defaults_.boolValue(SpaceCommands::recordTestSessionKey).value_or(false),
      .defaults = &defaults_,
  };
  commands.actions.toggleSidebar = delegate([](AppDelegate& app) { app.toggleSidebar(nullptr, ToggleSource::menu); });
  commands.actions.newWindow = delegate([](AppDelegate& app) { app.newSidebarWindow(); });
  commands.actions.closeWindow = delegate([](AppDelegate& app) { app.closeSidebarWindow(nullptr); });
  commands.actions.copyURL = [this, alive](const sidebar::SidebarState& state, bool markdown) {
    if (alive) copyURL(state, markdown ? URLForm::markdown : URLForm::plain);
  };
  // The menu names a page by its tab's title ("Shortcuts").
  commands.actions.showSettings = [this, alive](std::optional<std::string> page) {
    if (!alive) return;
    std::optional<SettingsWindow::Tab> tab;
    for (const SettingsWindow::TabInfo& info : SettingsWindow::tabs) {
      if (page && info.label == *page) tab = info.tab;
    }
    showSettings(tab);
  };
  commands.actions.present = [this, alive](ui::Alert alert) {
    if (!alive) return;
    if (SidebarWindow* window = activeWindow()) window->panel().host().host().present(alert);
  };
  // As a termination signal ends it, once the menu's own work is done.
  commands.actions.quit = delegate([](AppDelegate& app) {
    base::WeakPtr<AppDelegate> still = app.weak();
    app.loop_.post([&app, still] {
      if (still) app.terminate();
    });
  });
  commands.actions.openCommandBar = [this, alive](sidebar::SidebarState& state, CommandBarTarget target) {
    if (alive) openCommandBar(state, target);
  };
  commands.actions.addSplit = [this, alive](sidebar::SidebarState& state) {
    if (alive) addSplit(state);
  };
  commands.actions.showWelcome = delegate([](AppDelegate& app) { app.openWelcome(sidebar::OnboardingPage::welcome); });
  commands.actions.setPaused = [this, alive](PauseRequest request) {
    if (alive && pausing_.paused() != (request == PauseRequest::pause)) togglePause();
  };
  commands.actions.showLibrary = [this, alive](sidebar::SidebarState& state, LibraryRequest request) {
    if (alive) showLibrary(state, request);
  };
  commands.actions.openLibrary = [this, alive](sidebar::SidebarState& state, LibrarySection section) {
    if (alive) openLibrary(state, section);
  };
  return commands;
}

void AppDelegate::showMenuBar(WindowHost& where) {
  ui::Menu menu = menuBar().menu();
  markTaken(menu.items, takenShortcuts_());
  where.host().showMenu(menu, base::Rect{0, 0, 0, 0});
}

bool AppDelegate::keyEquivalent(const platform::KeyEvent& event, WindowHost& where) {
  if (event.kind != platform::KeyEvent::Kind::down) return false;
  const platform::KeyChord chord{event.key, event.modifiers};
  if (chord == shortcuts::menuBar) {
    showMenuBar(where);
    return true;
  }
  ui::Menu menu = menuBar().menu();
  const ui::MenuItem* item = menu.itemFor(chord);
  if (!item || !item->action) return false;
  // A copy: the action may change what the menu was built from.
  std::function<void()> action = item->action;
  action();
  return true;
}

}  // namespace app
