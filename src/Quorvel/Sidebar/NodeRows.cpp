/*
 * Turns one node of a Space into its sidebar rows, choosing the form by the node's kind. Tab and
 * folder rows are built inside out: a Row draws the content, a context menu and a drag source are
 * attached to it, and RowDropZones wraps the result. An open folder builds another NodeRows for
 * each child, so nesting is plain recursion with the depth raised by one. Clicks, toggles and
 * drags go through the shared SidebarState, which must be set because it is used without a test.
 */
#include "Quorvel/Sidebar/NodeRows.hpp"

#include "Quorvel/Common/Favicon.hpp"
#include "Quorvel/Sidebar/FolderMenu.hpp"
#include "Quorvel/Sidebar/Row.hpp"
#include "Quorvel/Sidebar/RowDropZones.hpp"
#include "Quorvel/Sidebar/SplitRow.hpp"
#include "Quorvel/Sidebar/TabMenu.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

using ui::View;

namespace {

// What dragging a tab or folder row carries: the node's id as plain text,
// after the state has noted the drag.
std::function<std::string()> dragOf(sidebar::SidebarState* state, const std::string& id) {
  // The id is captured by value because the closure runs when a drag starts, after the call that
  // built it has returned. beginDrag comes first, so the state knows of the drag before the
  // payload is handed out.
  return [state, id] {
    state->beginDrag(id);
    return id;
  };
}

}  // namespace

View NodeRows::body(ui::Ctx& ctx) const {
  sidebar::SidebarState* s = state;
  auto copy = ctx.environment<CopyTextKey>();
  const std::string& id = node.id;
  switch (node.kind) {
    case sidebar::Node::Kind::tab: {
      // A title handed in by the caller wins even when it is empty; titleOf is asked only when
      // none was given.
      View row = View(Row{.id = id,
                          .title = title ? *title : s->titleOf(node),
                          .depth = depth,
                          .bold = false,
                          .closable = true,
                          .state = s,
                          .theme = theme,
                          .action = [s, id] { s->activate(id); },
                          .leading = Favicon{id, 18, theme}})
                     .contextMenu([menu = TabMenu{node, s, copy}] { return menu.menu(); })
                     .onDrag(dragOf(s, id));
      return RowDropZones{.id = id, .isFolder = false, .state = s, .content = row};
    }
    case sidebar::Node::Kind::folder: {
      // The open or closed state is kept in the SidebarState's set of collapsed ids, not in the
      // node, so a folder missing from that set is drawn open.
      const bool collapsed = s->collapsed().contains(id);
      auto toggle = [s, id] {
        // The toggle runs inside the animation block so that the rows it shows or hides move with
        // it.
        ui::withAnimation(ui::Animation::easeOut(toggleDuration), [&] { s->toggleFolder(id); });
      };
      View glyph = ui::Symbol(collapsed ? "folder.fill" : "folder")
                       .font(ui::Font::system(14))
                       .foreground(theme.muted);
      View row = View(Row{.id = id,
                          .title = node.title,
                          .depth = depth,
                          .bold = true,
                          .closable = false,
                          .state = s,
                          .theme = theme,
                          .action = toggle,
                          .leading = glyph})
                     .contextMenu([menu = FolderMenu{node, s, copy}] { return menu.menu(); })
                     .onDrag(dragOf(s, id));
      // The folder row stands first in both cases, so its hover survives a
      // toggle.
      return ui::Group({
          RowDropZones{.id = id, .isFolder = true, .state = s, .content = row},
          collapsed ? View() : ui::ForEach(node.children, [](const sidebar::Node& child) { return child.id; },
                      [s, depth = depth, theme = theme](const sidebar::Node& child) {
                        // No title is passed on, so a nested tab reads its own through titleOf. A
                        // child of a folder at depth 0 gets depth 1, and its own children get 2.
                        return NodeRows{child, depth + 1, s, theme};
                      }),
      });
    }
    // A split gets drop zones here but, unlike the two kinds above, no menu or drag source from
    // this method.
    case sidebar::Node::Kind::split:
      return RowDropZones{.id = id,
                          .isFolder = false,
                          .state = s,
                          .content = SplitRow{.node = node, .depth = depth, .state = s, .theme = theme}};
  }
  return View();
}

}  // namespace app
