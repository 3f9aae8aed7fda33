// A window's command bar: made when the window is wired, opened by the
// sidebar (the address pill, the New Tab row, the plus menu's split), by the
// shortcuts and menu commands, and used to pick the second tab of a split.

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

  sidebar::SidebarState& state = *window.state;
  state.onCommandBar = [this, alive, id](bool inCurrentTab) {
    if (!alive) return;
    SidebarWindow* target = this->window(id);
    if (!target) return;
    sidebars_.model().used(id, now());
    setActive(target);
    // Opened from the sidebar: the keyboard goes back to its panel.
    target->commandBar->show(inCurrentTab ? CommandBar::OpenIn::currentTab : CommandBar::OpenIn::newTab,
                             &target->panel().window());
  };
  // The tab picked next joins the selected tab in a split.
  state.onNewSplit = [this, alive, id] {
    if (!alive) return;
    SidebarWindow* target = this->window(id);
    if (!target) return;
    std::optional<std::string> selected = target->state->selectedTab();
    std::optional<sidebar::Node> node = selected ? target->state->find(*selected) : std::nullopt;
    if (!node || !node->isTab()) return;
    target->state->setSplitAnchor(node->id);
    target->commandBar->show(CommandBar::OpenIn::newTab, &target->panel().window());
  };
}

void AppDelegate::showCommandBar(CommandBarTarget target) {
  SidebarWindow* window = activeWindow();
  if (!window || !window->commandBar) return;
  window->commandBar->show(target == CommandBarTarget::currentTab ? CommandBar::OpenIn::currentTab
                                                                  : CommandBar::OpenIn::newTab);
}

}  // namespace app
