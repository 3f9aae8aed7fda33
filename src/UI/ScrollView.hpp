#pragma once

// A vertical scroll view in its simplest form: its content (several views
// stand one below the other, as in a VStack) is offered the scroll view's
// width and as much height as it wants, moved up by the
// scroll offset, and clipped to the scroll view's frame. The offset is view
// state of the scroll view (0 at first), or the caller's own State when one
// is given; it is kept within 0 and the height hidden below when laid out.
// Lazy stacks inside build only what the visible rectangle shows.

#include "UI/State.hpp"
#include "UI/View.hpp"

namespace ui {

View ScrollView(View content);
View ScrollView(State<double> offset, View content);

}  // namespace ui
