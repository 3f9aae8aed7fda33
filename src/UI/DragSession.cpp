/*
 * Steers a drag between hosts: a move tells the host left behind, then the new host or the outside
 * hooks, and signals `followed` last. A drop or cancel ends the session, after which moves, drops
 * and cancels do nothing. Hosts are held weakly, so one destroyed during the drag reads as null.
 * The session must be owned by a shared_ptr, since its calls keep it alive through
 * `shared_from_this`.
 */
#include "UI/DragSession.hpp"

#include "UI/Drop.hpp"
#include "UI/Host.hpp"

namespace ui {

const std::string& DropInfo::text() const {
  static const std::string none;
  return items.empty() ? none : items.front();
}

DragSession::DragSession(DragPayload payload, Host& source, std::shared_ptr<const Bitmap> preview, base::Point grab)
    : payload_(std::move(payload)), source_(ref(&source)), preview_(std::move(preview)), grab_(grab) {}

const std::string& DragSession::text() const {
  static const std::string none;
  return items().empty() ? none : items().front();
}

void DragSession::setOutside(Outside outside) {
  outsideHooks_ = std::move(outside);
}

DragSession::HostRef DragSession::ref(Host* host) {
  if (!host) return {};
  return host->weak();
}

Host* DragSession::over() const { return over_.get(); }

std::pair<Host*, base::Point> DragSession::route(base::Point inSource) const {
  if (router_) return router_(inSource);
  Host* source = source_.get();
  if (!source) return {nullptr, inSource};
  const base::Size size = source->size();
  // Half-open: in a window 100 wide, x = 99.5 is inside and x = 100 is not.
  const bool inside = inSource.x >= 0 && inSource.y >= 0 && inSource.x < size.width && inSource.y < size.height;
  return {inside ? source : nullptr, inSource};
}

void DragSession::leaveCurrent() {
  if (Host* host = over_.get()) host->dragExited(*this);
  over_ = {};
}

void DragSession::leaveOutside() {
  if (!outside_) return;
  // Lowered before the hook runs, so `left` fires once per stay outside.
  outside_ = false;
  if (outsideHooks_ && outsideHooks_->left) outsideHooks_->left();
}

void DragSession::moved(Host* host, base::Point location) {
  if (!active_) return;
  auto self = shared_from_this();  // a target may let go of the session
  if (over_.get() != host) leaveCurrent();
  over_ = ref(host);
  if (host) {
    leaveOutside();
    host->dragMoved(*this, location);
  } else if (outsideHooks_) {
    outside_ = true;
    if (outsideHooks_->moved) outsideHooks_->moved(location);
  }
  // The host or hook may have cancelled the drag, and no `followed` comes after `ended`.
  if (active_) followed_.emit();
}

bool DragSession::drop(Host* host, base::Point location) {
  if (!active_) return false;
  if (over_.get() != host) leaveCurrent();
  auto self = shared_from_this();  // a target may let go of the session
  // Cleared before the host is called, so a cancel from within the drop sends it no `dragExited`.
  over_ = {};
  bool taken = false;
  if (host) {
    leaveOutside();
    taken = host->dragDropped(*this, location);
  } else if (outsideHooks_) {
    outside_ = false;
    taken = outsideHooks_->drop && outsideHooks_->drop(location);
  }
  if (!active_) return false;  // cancelled meanwhile: it has ended already
  finish(taken);
  return taken;
}

void DragSession::cancel() {
  if (!active_) return;
  auto self = shared_from_this();
  leaveCurrent();
  outside_ = false;
  if (outsideHooks_ && outsideHooks_->cancelled) outsideHooks_->cancelled();
  finish(false);
}

void DragSession::finish(bool dropped) {
  // Lowered before the signal, so a listener calling back into the session cannot end it twice.
  active_ = false;
  ended_.emit(dropped);
}

}  // namespace ui
