#pragma once

// Containers: stacks, the lazy vertical stack, the grid, spacers, dividers.
// A stack's default spacing is 8 points; pass 0 for none.

#include <vector>

#include "UI/Layout.hpp"
#include "UI/View.hpp"

namespace ui {

inline constexpr double kDefaultSpacing = 8;

View HStack(std::vector<View> children);
View HStack(double spacing, std::vector<View> children);
View HStack(VerticalAlignment alignment, double spacing, std::vector<View> children);

View VStack(std::vector<View> children);
View VStack(double spacing, std::vector<View> children);
View VStack(HorizontalAlignment alignment, double spacing, std::vector<View> children);

View ZStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);

// A vertical stack that builds only the children that fall into the visible
// part of the window (inside a ScrollView: its visible rectangle). Each item
// of a ForEach among its children is built on its own. Items not yet built
// count with the height they last had, or the height of the first item built.
// It takes all the width it is offered.
View LazyVStack(double spacing, std::vector<View> children);
View LazyVStack(HorizontalAlignment alignment, double spacing, std::vector<View> children);

// A vertical grid: children fill rows of `columns`, `spacing` apart across
// and `rowSpacing` apart down, each centred (or aligned) in its cell.
View Grid(std::vector<GridItem> columns, double spacing, double rowSpacing, std::vector<View> children,
          Alignment alignment = Alignment::center());

// Flexible space along the stack it stands in (in both directions elsewhere),
// never shorter than `minLength`. It takes only what the other children of its
// stack leave.
View Spacer(double minLength = 0);

// A 1-point line across the stack it stands in, in the separator colour.
View Divider();

}  // namespace ui
