#include "Platform/X11/X11Stacking.hpp"

#include "Platform/X11/Xlib.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Window.hpp"

namespace platform::x11 {

Stacking::Stacking(Connection& connection, std::function<X11Window*(unsigned long)> ours)
    : connection_(connection), ours_(std::move(ours)) {}

void Stacking::forget(unsigned long panel) { keptAbove_.erase(panel); }

void Stacking::pressed(X11Window& window) {
  if (!keptAbove_.erase(window.xid())) return;
  Display* d = connection_.display();
  ErrorTrap trap(d);
  XRaiseWindow(d, window.xid());
  (void)trap.finish();
}

bool Stacking::standsDirectlyAbove(unsigned long panel, unsigned long otherTopLevel,
                                   const std::vector<unsigned long>& children) const {
  auto target = std::ranges::find(children, otherTopLevel);
  if (target == children.end()) return false;
  unsigned long other = 0;
  if (auto kept = keptAbove_.find(panel); kept != keptAbove_.end()) other = kept->second;
  // Above the target, only our panels kept above the same window may stand
  // between it and this panel.
  for (auto it = std::next(target); it != children.end(); ++it) {
    if (*it == panel) return true;
    auto kept = keptAbove_.find(*it);
    if (kept == keptAbove_.end() || kept->second != other || other == 0) return false;
  }
  return false;
}

base::Status Stacking::restackAbove(X11Window& panel, unsigned long other) {
  Display* d = connection_.display();
  auto top = connection_.topLevel(other);
  if (!top || *top == panel.xid()) return base::Status::failure("no window " + std::to_string(other));
  XWindowChanges changes{};
  changes.sibling = *top;
  changes.stack_mode = Above;
  ErrorTrap trap(d);
  XConfigureWindow(d, panel.xid(), CWSibling | CWStackMode, &changes);
  if (trap.finish() != 0) return base::Status::failure("the window " + std::to_string(other) + " went away");
  return base::success();
}

base::Status Stacking::orderAbove(X11Window& panel, unsigned long other) {
  // Paired before the read-back, which lets other panels kept above the same
  // window stand between; a failure below undoes it.
  keptAbove_[panel.xid()] = other;
  // Read the order back: the request may have been overtaken. The window
  // manager raises a window it activates in more than one step (the frame
  // first, again as focus settles), and a later step can land between our
  // restack and the read-back: the restack is tried again, a bounded number
  // of times, each after the server has seen everything sent before it.
  constexpr int attempts = 3;
  base::Status done = base::Status::failure("the panel did not stay above window " + std::to_string(other));
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (base::Status restacked = restackAbove(panel, other); !restacked) {
      done = std::move(restacked);
      break;
    }
    auto top = connection_.topLevel(other);
    if (!top) break;
    if (standsDirectlyAbove(panel.xid(), *top, connection_.children(connection_.root()))) return base::success();
  }
  keptAbove_.erase(panel.xid());  // a failed order is not kept up either
  return done;
}

void Stacking::settle() {
  if (!changed_) return;
  changed_ = false;
  keepUp();
}

void Stacking::keepUp() {
  if (keptAbove_.empty()) return;
  auto children = connection_.children(connection_.root());
  auto pairs = keptAbove_;  // restacking may end a pairing
  for (const auto& [panelId, other] : pairs) {
    X11Window* panel = ours_(panelId);
    if (!panel || !panel->isVisible()) continue;
    auto top = connection_.topLevel(other);
    if (!top) {
      keptAbove_.erase(panelId);  // the window went away; the panel stays where it is
      continue;
    }
    if (standsDirectlyAbove(panelId, *top, children)) continue;
    if (!restackAbove(*panel, other)) keptAbove_.erase(panelId);
    children = connection_.children(connection_.root());
  }
}

}  // namespace platform::x11
