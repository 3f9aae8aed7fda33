/*
 * Assembles the context menu of one tab as commands grouped by dividers. What it offers is decided
 * while it is built, from whether the tab is pinned in the current Space, sits in a split or is
 * the selected one. The link helpers prefer the address in the state's live info to the node's
 * stored one.
 */
#include "Quorvel/Sidebar/TabMenu.hpp"

#include "Quorvel/Sidebar/MoveToMenu.hpp"

namespace app {

using ui::MenuItem;

namespace {

// A node without a live entry gives no address, which linkText answers with the stored one and
// replaceable with false.
std::optional<std::string> reportedURL(const sidebar::Node& node, const sidebar::SidebarState& state) {
  const auto& live = state.liveInfo();
  const auto found = live.find(node.id);
  if (found == live.end()) return std::nullopt;
  return found->second.url;
}

}  // namespace

std::string TabMenu::linkText(const sidebar::Node& node, const sidebar::SidebarState& state) {
  if (auto reported = reportedURL(node, state)) return *reported;
  return node.url.value_or("");
}

bool TabMenu::replaceable(const sidebar::Node& node, const sidebar::SidebarState& state) {
  const auto reported = reportedURL(node, state);
  // The first test matters: without it, a stored address and no report would count as different
  // and enable the replace command.
  return reported && reported != node.url;
}

// Dereferences the state at once to work out the disabled flag, so it must not be null; menu() has
// checked that before calling.
MenuItem TabMenu::editPinnedPage(const sidebar::Node& node, sidebar::SidebarState* state) {
  return MenuItem::submenu(
      "Edit Pinned Page",
      {
          MenuItem::command("Replace Pinned URL with Current", [state, id = node.id] { state->replacePinnedURL(id); })
              .disabled(!replaceable(node, *state)),
          MenuItem::command("Edit…").disabled(),
      });
}

ui::Menu TabMenu::menu() const {
  if (!state) return {};
  sidebar::SidebarState* s = state;
  const std::string id = node.id;
  const sidebar::Space* current = s->space();
  // Only the current Space's pinned nodes count, so a tab pinned elsewhere gets the archive
  // commands instead of the pin ones.
  const bool pinned = current && sidebar::SidebarState::contains(current->pinned, id);
  const bool inSplit = s->splitPeers(id).has_value();
  const std::optional<std::string> selected = s->selectedTab();

  std::vector<MenuItem> items;
  // The link is worked out now and captured as text, so an address reported while the menu is open
  // does not change what is copied.
  items.push_back(MenuItem::command("Copy Link", [copy = copyText, link = linkText(node, *s)] {
    if (copy) copy(link);
  }));
  items.push_back(MenuItem::divider());
  items.push_back(MenuItem::command("Change Icon…").disabled());
  items.push_back(MenuItem::command("Rename…", [s, id] { s->setRenaming(id); }));
  items.push_back(MenuItem::command("Mute").disabled());
  if (pinned) items.push_back(editPinnedPage(node, s));
  items.push_back(MenuItem::divider());
  if (inSplit) {
    items.push_back(MenuItem::command("Separate Page from Split View", [s, id] { s->separate(id); }));
  } else {
    // Joins the selected tab's split (or makes one with it) and shows the
    // tab; when the model refuses the split the tab is still shown.
    items.push_back(MenuItem::command("Open in Split View",
                                      [s, id] {
                                        // The selection is read again because it may have changed
                                        // or gone since the menu was built, when the disabled flag
                                        // was fixed.
                                        const auto anchor = s->selectedTab();
                                        if (!anchor) return;
                                        s->makeSplit(*anchor, id, sidebar::SidebarState::JoinAt::end);
                                        s->activate(id);
                                      })
                        .disabled(!selected || *selected == id));
  }
  items.push_back(MenuItem::command("Duplicate", [s, id] { s->duplicate(id); }));
  items.push_back(MoveToMenu{id, s}.submenu());
  items.push_back(MenuItem::divider());
  if (pinned) {
    items.push_back(MenuItem::command("Remove Pin", [s, id] { s->togglePin(id); }));
  } else {
    items.push_back(MenuItem::command("Archive Tab", [s, id] { s->close(id); }));
    items.push_back(MenuItem::command("Archive Tabs Below", [s, id] { s->archiveBelow(id); }));
  }
  return ui::Menu{std::move(items)};
}

}  // namespace app
