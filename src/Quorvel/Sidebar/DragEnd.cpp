#include "Quorvel/Sidebar/DragEnd.hpp"

#include <memory>

#include "UI/DragSession.hpp"

namespace app {

base::Subscription letGoAtDragEnd(ui::Host& host, sidebar::SidebarState& state) {
  // One drag at a time: the next one's end replaces the last one's.
  auto ending = std::make_shared<base::Subscription>();
  return host.dragStarted().connect([&state, ending](const std::shared_ptr<ui::DragSession>& session) {
    *ending = session->ended().connect([&state](bool) { state.setDragging(std::nullopt); });
  });
}

}  // namespace app
