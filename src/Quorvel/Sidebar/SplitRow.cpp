/*
 * Lays out the panes of one split in a horizontal stack and gives the row as a whole one highlight
 * and one hover state. The body reads the selected tab once and hands it to a helper that builds
 * each pane.
 */
#include "Quorvel/Sidebar/SplitRow.hpp"

#include <algorithm>

#include "Quorvel/Common/Favicon.hpp"
#include "Quorvel/Sidebar/Row.hpp"
#include "Quorvel/Sidebar/TabMenu.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

using ui::Font;
using ui::View;

namespace {

// The handlers copy the id and the node because they run later, when the reference to the tab may
// be gone.
View pane(const sidebar::Node& tab, bool selected, sidebar::SidebarState* state, const Theme& theme,
          const CopyTextKey::Value& copy) {
  return ui::HStack(ui::VerticalAlignment::center, 6,
                    {
                        Favicon{tab.id, 16, theme},
                        ui::Text(state->titleOf(tab))
                            .font(Font::system(13, selected ? Font::Weight::medium : Font::Weight::regular))
                            .lineLimit(1),
                    })
      .padding(ui::Edges::horizontal, 7)
      .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
      .frame({.height = Row::height})
      .contentShape(ui::Shape::rectangle())
      .onTap([state, id = tab.id] { state->activate(id); })
      .contextMenu([menu = TabMenu{tab, state, copy}] { return menu.menu(); })
      .onDrag([state, id = tab.id] {
        state->beginDrag(id);
        return id;
      })
      .id(tab.id);
}

}  // namespace

View SplitRow::body(ui::Ctx& ctx) const {
  auto hovered = ctx.state<bool>("hovered", false);
  const auto copy = ctx.environment<CopyTextKey>();
  const std::optional<std::string> selectedTab = state->selectedTab();
  // With no selected tab the comparison is false for each pane, so the row stays unselected.
  const bool selected = std::any_of(node.children.begin(), node.children.end(),
                                    [&](const sidebar::Node& p) { return p.id == selectedTab; });

  std::vector<View> items;
  for (const sidebar::Node& tab : node.children) {
    // A divider goes in before each pane but the first, so three panes give five items.
    if (!items.empty()) items.push_back(ui::Rectangle().fill(theme.muted.opacity(0.35)).frame(1, 18));
    items.push_back(pane(tab, tab.id == selectedTab, state, theme, copy));
  }

  // The indent comes before the background, so the highlight covers it; the margin comes after, so
  // it stays outside the highlight and the hover area.
  return ui::HStack(ui::VerticalAlignment::center, 0, std::move(items))
      .padding(ui::Edges::leading, depth * Row::indent)
      .background(Row::highlight(selected, hovered.get(), theme))
      .contentShape(ui::Shape::rectangle())
      .onHover([hovered](bool inside) { hovered.set(inside); })
      .padding(ui::Edges::horizontal, Row::margin)
      .id(node.id);
}

}  // namespace app
