#include "UI/DragSession.hpp"

#include "UI/Drop.hpp"
#include "UI/Host.hpp"

namespace ui {

const std::string& DropInfo::text() const {
  static const std::string none;
  return items.empty() ? none : items.front();
}

DragSession::DragSession(std::vector<std::string> items, Host& source, std::shared_ptr<const Bitmap> preview,
                         base::Point grab)
    : items_(std::move(items)), source_(ref(&source)), preview_(std::move(preview)), grab_(grab) {}

const std::string& DragSession::text() const {
  static const std::string none;
  return items_.empty() ? none : items_.front();
}

DragSession::HostRef DragSession::ref(Host* host) {
  if (!host) return {};
  return HostRef{host, host->lifetime()};
}

Host* DragSession::over() const { return over_.get(); }

std::pair<Host*, base::Point> DragSession::route(base::Point inSource) const {
  if (router_) return router_(inSource);
  Host* source = source_.get();
  if (!source) return {nullptr, inSource};
  const base::Size size = source->size();
  const bool inside = inSource.x >= 0 && inSource.y >= 0 && inSource.x < size.width && inSource.y < size.height;
  return {inside ? source : nullptr, inSource};
}

void DragSession::leaveCurrent() {
  if (Host* host = over_.get()) host->dragExited(*this);
  over_ = {};
}

void DragSession::moved(Host* host, base::Point location) {
  if (!active_) return;
  if (over_.get() != host) leaveCurrent();
  over_ = ref(host);
  if (host) host->dragMoved(*this, location);
}

bool DragSession::drop(Host* host, base::Point location) {
  if (!active_) return false;
  if (over_.get() != host) leaveCurrent();
  auto self = shared_from_this();  // a target may let go of the session
  over_ = {};
  const bool taken = host && host->dragDropped(*this, location);
  finish(taken);
  return taken;
}

void DragSession::cancel() {
  if (!active_) return;
  auto self = shared_from_this();
  leaveCurrent();
  finish(false);
}

void DragSession::finish(bool dropped) {
  active_ = false;
  ended_.emit(dropped);
}

}  // namespace ui
