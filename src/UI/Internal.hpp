#pragma once

// Shared between the view kinds' sources; not for view code.

#include <vector>

#include "UI/Build.hpp"

namespace ui::detail {

// A node that stands for nothing: no size, no drawing.
NodePtr makeEmptyNode(const BuildScope& scope);
// Nodes layered on one another, centred (several views where one is needed).
NodePtr makeLayers(const BuildScope& scope, std::vector<NodePtr> layers);
// Nodes one below the other, centred across, `spacing` apart.
NodePtr makeColumn(const BuildScope& scope, double spacing, std::vector<NodePtr> rows);

// The children of a node as the layout algorithms take them.
std::vector<Measurable*> measurables(const std::vector<NodePtr>& nodes);
// Places each child at its frame (relative to `origin`) with its offer.
void placeAll(const std::vector<NodePtr>& nodes, const LayoutResult& layout, const std::vector<Proposal>& offers,
              base::Point origin, const base::Rect& visible);

}  // namespace ui::detail
