#pragma once

// The Library's Spaces section: every Space of the current profile as a
// column of its pinned and Today rows, side by side in a strip that scrolls
// sideways, with a profile picker above when there are two profiles or
// more. A column's handle drags "space:<id>" onto another column to reorder
// the Spaces; a tab dropped on a column goes to the top of its Today list.
// Every change goes through the sidebar state, so the sidebar follows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SpacesColumns {
  sidebar::SidebarState* state = nullptr;

  static constexpr std::string_view confirmMessage = "Its tabs move to Archived Tabs, so nothing is lost.";

  ui::View body(ui::Ctx& ctx) const;
};

struct SpaceColumn {
  sidebar::SidebarState* state = nullptr;
  int index = 0;
  ui::Binding<std::optional<int>> confirmDelete;
  ui::Binding<std::optional<int>> pickIcon;

  static constexpr double width = 240;
  static constexpr std::string_view spacePrefix = "space:";

  // The colours every row of every column is drawn with.
  static Theme rowTheme();

  // The drag payload of a Space's handle.
  static std::string payloadOf(const sidebar::Space& space) { return std::string(spacePrefix) + space.id; }

  // Items dropped on the column of the Space at `index`, in order: a
  // "space:<id>" moves the first Space with that id (any profile) to
  // `index`; anything else is a node id moved to the top of the Space's
  // Today list as one undoable step. Unknown ids change nothing.
  static void drop(sidebar::SidebarState& state, int index, const std::vector<std::string>& items);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
