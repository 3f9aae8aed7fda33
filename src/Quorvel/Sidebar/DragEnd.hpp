#pragma once

// The end of a drag that began in a sidebar window, dropped or not: the
// window's state lets go of its dragged item, so that what shows only while
// a tab is dragged (the empty favorites grid's drop zone) goes away, and a
// later drag from elsewhere is not taken for it. The window that shows the
// state keeps the subscription while it lives.
//
//   wiring.push_back(app::letGoAtDragEnd(panel.host().host(), *state));

#include "Base/Signal.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Host.hpp"

namespace app {

// `state` must outlive the subscription.
base::Subscription letGoAtDragEnd(ui::Host& host, sidebar::SidebarState& state);

}  // namespace app
