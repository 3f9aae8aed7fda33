// A window's command bar: made when the window is wired, opened by the
// sidebar's actions (the address pill, the New Tab row, the plus menu's
// split), by the shortcuts and menu commands, and used to pick the second
// tab of a split.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

void AppDelegate::wireCommandBar(SidebarWindow& window) {
  base::WeakPtr<AppDelegate> alive = weak();
  const WindowID id = window.id;

  // Centred in the page area the window model keeps for this window.
  window.commandBar = std::make_unique<CommandBar>(
      windowContext_, window.state,
      [this, alive, id]() -> std::optional<base::Rect> {
        if (!alive) return std::nullopt;
        std::optional<sidebar::SidebarWindows::Window> entry = sidebars_.model().window(id);
        if (!entry) return std::nullopt;
        return entry->frame;
      },
      headless() ? Headless::yes : Headless::no);

}

void AppDelegate::openCommandBar(sidebar::SidebarState& state, CommandBarTarget target) {
  SidebarWindow* window = windowOf(state);
  if (!window || !window->commandBar) return;
  sidebars_.model().used(window->id, now());
  setActive(window);
  // Opened from the sidebar: the keyboard goes back to its panel.
  window->commandBar->show(target == CommandBarTarget::currentTab ? CommandBar::OpenIn::currentTab
                                                                  : CommandBar::OpenIn::newTab,
                           &window->panel().window());
}

void AppDelegate::addSplit(sidebar::SidebarState& state) {
  SidebarWindow* window = windowOf(state);
  if (!window || !window->commandBar) return;
  std::optional<std::string> selected = state.selectedTab();
  std::optional<sidebar::Node> node = selected ? state.find(*selected) : std::nullopt;
  if (!node || !node->isTab()) return;
  state.setSplitAnchor(node->id);
  window->commandBar->show(CommandBar::OpenIn::newTab, &window->panel().window());
}

void AppDelegate::runCommand(sidebar::SidebarState& state, const sidebar::CommandResult& result,
                             CommandBarTarget target) {
  // Run before the bar closes: closing abandons the split this row may be
  // the second tab of.
  state.run(result, target == CommandBarTarget::currentTab ? CommandBar::OpenIn::currentTab : CommandBar::OpenIn::newTab);
  // Looked up afresh: running may have changed the windows.
  if (SidebarWindow* window = windowOf(state); window && window->commandBar) window->commandBar->finish();
}

void AppDelegate::showCommandBar(CommandBarTarget target) {
  SidebarWindow* window = activeWindow();
  if (!window || !window->commandBar) return;
  window->commandBar->show(target == CommandBarTarget::currentTab ? CommandBar::OpenIn::currentTab
                                                                  : CommandBar::OpenIn::newTab);
}

}  // namespace app
