#pragma once

// The rows of one node of a Space, one after the other and without a
// container of their own (the caller stacks them): a tab row; a folder row
// followed, unless the folder is collapsed, by its children's rows one
// level deeper; or one split row. Tab and folder rows are drag sources for
// their node's id and carry their context menu; every row is a drop target.
// Rows change the model only through the state's operations.

#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct NodeRows {
  sidebar::Node node;
  int depth = 0;  // 0 at the top level
  sidebar::SidebarState* state = nullptr;
  Theme theme;
  // The node's title as the state gives it (`titleOf`), when whoever makes
  // the row read it: a list that does so keeps the rows of other tabs as
  // they were built when one tab's live title changes. None: read here.
  std::optional<std::string> title;

  // How long a folder takes to open or close.
  static constexpr double toggleDuration = 0.15;

  ui::View body(ui::Ctx& ctx) const;
  // Rows of an equal node stay as they were built when nothing else they
  // read changed.
  bool operator==(const NodeRows&) const = default;
};

}  // namespace app
