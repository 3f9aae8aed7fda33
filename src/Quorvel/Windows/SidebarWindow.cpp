/*
 * Builds the panel around a view of the shared state, then ties its host to that state for drag
 * ends.
 */
#include "Quorvel/Windows/SidebarWindow.hpp"

#include "Quorvel/Sidebar/DragEnd.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"

namespace app {

// The parameter `state` is empty once moved from, so later initialisers read `this->state`.
SidebarWindow::SidebarWindow(sidebar::SidebarWindows::WindowID id, std::string profile,
                             std::shared_ptr<sidebar::SidebarState> state, WindowContext& context,
                             Headless headless)
    : id(id),
      profile(std::move(profile)),
      state(std::move(state)),
      panel_(context, SidebarView{this->state.get()}, headless),
      dragEnd_(letGoAtDragEnd(panel_.host().host(), *this->state)) {}

}  // namespace app
