#pragma once

// The sidebar that the menus and global shortcuts act on: the active
// window's state, and the number of sidebar windows. Observed, so the menu
// bar follows it; written only by the controller.

#include <memory>

#include "Base/Observed.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace app {

class CurrentSidebar {
 public:
  // The active window's state; none until the first window is made active.
  const std::shared_ptr<sidebar::SidebarState>& state() const { return state_(); }
  void setState(std::shared_ptr<sidebar::SidebarState> state) { state_.set(std::move(state)); }

  // The number of sidebar windows; observers hear only of a real change.
  int count() const { return count_(); }
  void setCount(int count) { count_.set(count); }

 private:
  base::Observed<std::shared_ptr<sidebar::SidebarState>> state_;
  base::Observed<int> count_{1};
};

}  // namespace app
