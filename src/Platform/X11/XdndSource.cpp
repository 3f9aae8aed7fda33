/*
 * Offers dragged files to whatever foreign window lies under the pointer, and serves their list
 * once they are dropped. A position first settles the target (leave to the old one, enter to the
 * new one) and is then sent; the target's status, arriving through handleClientMessage, releases
 * the position held back meanwhile. drop() waits for the last status itself, then turns the
 * current drag into a transfer that outlives it. Requests for the data are answered from both the
 * live drag and the transfers. begin() comes first: its number is what the other calls must
 * present to have any effect.
 */
#include "Platform/X11/XdndSource.hpp"

#include "Platform/X11/Xlib.hpp"
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "Base/Log.hpp"
#include "Base/Url.hpp"
#include "Platform/X11/X11Connection.hpp"

namespace platform::x11 {

namespace {

// The newest protocol version we speak.
constexpr int ourVersion = 5;
// Targets speaking an older version are not spoken to.
constexpr int oldestVersion = 3;

unsigned long orCurrentTime(unsigned long time) { return time ? time : CurrentTime; }

}  // namespace

XdndSource::XdndSource(Connection& connection, base::RunLoop& loop, unsigned long source,
                       std::function<std::set<unsigned long>()> ourTopLevels)
    : connection_(connection), loop_(loop), source_(source), ourTopLevels_(std::move(ourTopLevels)) {}

XdndSource::~XdndSource() { weak_.invalidate(); }

std::string XdndSource::uriList(const std::vector<std::string>& files) {
  // Every byte but the unreserved characters and the path's slashes is
  // escaped, so spaces, '#', '?', '%' and non-ASCII names survive any reader.
  static constexpr base::AsciiSet kept = base::AsciiSet::unreserved().with("/");
  std::string list;
  for (const auto& file : files) {
    if (file.empty() || file.front() != '/') {
      base::logLine("a dragged file without an absolute path was left out: " + file);
      continue;
    }
    list += "file://" + base::percentEncode(file, kept) + "\r\n";
  }
  return list;
}

std::uint64_t XdndSource::begin(const std::vector<std::string>& files, unsigned long time) {
  // Cancelling first tells the old target that the pointer left; overwriting drag_ alone would
  // leave it waiting.
  if (drag_) cancel(drag_->id);
  drag_ = Drag{.id = nextId_++, .uriList = uriList(files)};
  // With an empty list the drag still gets a number, but the selection is left alone, move()
  // returns early and drop() gives false.
  if (!drag_->uriList.empty()) {
    Display* d = connection_.display();
    XSetSelectionOwner(d, connection_.atoms().XdndSelection, source_, orCurrentTime(time));
    // XSetSelectionOwner reports nothing back, and the server ignores it when the time is older
    // than the selection's last change, so ownership is read back.
    if (XGetSelectionOwner(d, connection_.atoms().XdndSelection) != source_) {
      base::logLine("could not take the drag selection");
    }
  }
  return drag_->id;
}

void XdndSource::move(std::uint64_t drag, int x, int y, unsigned long time) {
  if (!drag_ || drag_->id != drag || drag_->uriList.empty()) return;
  retarget(x, y);
  if (drag_->target) sendPosition(Position{x, y, time});
}

void XdndSource::leave(std::uint64_t drag) {
  if (!drag_ || drag_->id != drag) return;
  // The drag itself stays, so a later move() can enter a target again; cancel() is what ends it.
  leaveTarget();
}

void XdndSource::cancel(std::uint64_t drag) {
  if (!drag_ || drag_->id != drag) return;
  leaveTarget();
  drag_.reset();
}

bool XdndSource::drop(std::uint64_t drag, int x, int y, unsigned long time) {
  if (!drag_ || drag_->id != drag) return false;
  if (drag_->uriList.empty()) {
    drag_.reset();
    return false;
  }
  retarget(x, y);
  // Positions compare by x and y alone, so a drop where the last one was sent repeats nothing. If
  // a status is still pending, the new position is held and goes out from within awaitStatus(),
  // which then waits for its status too.
  if (drag_->target && drag_->sent != Position{x, y}) sendPosition(Position{x, y, time});
  awaitStatus();
  // Taken out before anything more is sent: from here on no drag is current, whichever way the
  // drop ends.
  Drag ended = std::move(*drag_);
  drag_.reset();
  // Checked after the wait, since a failed send during it clears the target.
  if (!ended.target) return false;
  const Target& target = *ended.target;
  // Silence until the deadline counts as a refusal, and the target is told to leave so that it
  // doesn't stay in its drag state.
  if (ended.awaitingStatus || !ended.accepted) {
    send(target, connection_.atoms().XdndLeave);
    return false;
  }
  if (!send(target, connection_.atoms().XdndDrop, 0, static_cast<long>(orCurrentTime(time)))) return false;
  std::uint64_t id = nextId_++;
  base::WeakPtr<XdndSource> alive = weak_.weak();
  // The timeout holds the id and not a pointer, because entries of the vector move as others come
  // and go.
  transfers_.push_back(Transfer{.id = id,
                                .target = target,
                                .time = time,
                                .uriList = std::move(ended.uriList),
                                .timeout = loop_.schedule(transferWait, [this, alive, id] {
                                  if (alive) endTransfer(id);
                                })});
  return true;
}

// --- Finding the target ---

std::optional<XdndSource::Target> XdndSource::awareTarget(unsigned long window) {
  const Atoms& atoms = connection_.atoms();
  Target target{.window = window, .sendTo = window};
  // A proxy counts only when it names itself: a stale property may point
  // anywhere, even at a window that now belongs to someone else.
  if (auto proxy = connection_.window(window, atoms.XdndProxy); proxy && *proxy != 0) {
    // The proxy must carry XdndProxy with its own id as the value; otherwise messages keep going
    // to the window itself.
    if (auto self = connection_.window(*proxy, atoms.XdndProxy); self && *self == *proxy) target.sendTo = *proxy;
  }
  auto aware = connection_.atomList(target.sendTo, atoms.XdndAware);
  if (aware.empty() && target.sendTo != window) aware = connection_.atomList(window, atoms.XdndAware);
  if (aware.empty()) return std::nullopt;
  // The lower of both versions is spoken: a target announcing 7 gets 5, one announcing 4 gets 4.
  // The comparison is made before narrowing, so a huge value can't turn negative.
  target.version = static_cast<int>(std::min<unsigned long>(aware.front(), ourVersion));
  return target;
}

std::optional<XdndSource::Target> XdndSource::targetAt(int x, int y) {
  Display* d = connection_.display();
  ::Window root = connection_.root();
  std::set<unsigned long> ours = ourTopLevels_();
  // Windows may go away between any two of these requests; each of them
  // then answers with a failure, and the trap keeps the errors quiet.
  ErrorTrap trap(d);
  std::vector<::Window> children;
  {
    ::Window rootReturn = 0, parent = 0;
    ::Window* list = nullptr;
    unsigned int count = 0;
    // XQueryTree lists children from bottom to top, hence the reversed walk below.
    if (XQueryTree(d, root, &rootReturn, &parent, &list, &count)) children.assign(list, list + count);
    if (list) XFree(list);
  }
  // Front to back: the first other program's window under the point decides.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (ours.contains(*it)) continue;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, *it, &attributes) || attributes.map_state != IsViewable) continue;
    int border = attributes.border_width;
    // x and y are the border's outer corner while width and height exclude the border. With x 100,
    // width 200 and border 2, the window covers 100 to 303.
    if (x < attributes.x || y < attributes.y || x >= attributes.x + attributes.width + 2 * border ||
        y >= attributes.y + attributes.height + 2 * border) {
      continue;
    }
    // Down through the frame to the window that takes drops.
    ::Window current = *it;
    // Each step goes to the child under the point, None ending the walk, and the outermost
    // XdndAware window wins. The limit keeps the number of requests bounded.
    for (int depth = 0; depth < 32 && current != None; ++depth) {
      if (auto target = awareTarget(current)) {
        // A version too old ends the search: neither its children nor the windows behind are
        // tried.
        if (target->version < oldestVersion) return std::nullopt;
        return target;
      }
      int childX = 0, childY = 0;
      ::Window child = None;
      if (!XTranslateCoordinates(d, root, current, x, y, &childX, &childY, &child)) break;
      current = child;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void XdndSource::retarget(int x, int y) {
  auto found = targetAt(x, y);
  const auto& now = drag_->target;
  // Same window and same route: the target is kept without a new XdndEnter, and so is its status.
  if (found && now && found->window == now->window && found->sendTo == now->sendTo) return;
  leaveTarget();
  if (!found) return;
  const Atoms& atoms = connection_.atoms();
  drag_->target = found;
  // The version sits in the top byte, 5 giving 0x05000000. The low bit stays clear, meaning that
  // the types are in the message itself.
  if (!send(*found, atoms.XdndEnter, static_cast<long>(found->version) << 24, static_cast<long>(atoms.TEXT_URI_LIST))) {
    drag_->target.reset();  // it went away
  }
}

void XdndSource::leaveTarget() {
  if (drag_->target) send(*drag_->target, connection_.atoms().XdndLeave);
  // Everything learnt from one target is dropped with it, so the next starts with no acceptance
  // and no pending status. Without a target this merely clears.
  drag_->target.reset();
  drag_->awaitingStatus = false;
  drag_->accepted = false;
  drag_->sent.reset();
  drag_->waiting.reset();
}

void XdndSource::sendPosition(const Position& position) {
  // A held position overwrites the one before it; handleStatus() sends it on. The caller makes
  // sure there is a target.
  if (drag_->awaitingStatus) {
    drag_->waiting = position;
    return;
  }
  const Atoms& atoms = connection_.atoms();
  // x fills the upper 16 bits, y the lower: (300, 200) gives 0x012C00C8. The masks keep a negative
  // y from spilling into x.
  long where = (static_cast<long>(position.x & 0xffff) << 16) | (position.y & 0xffff);
  if (!send(*drag_->target, atoms.XdndPosition, 0, where, static_cast<long>(orCurrentTime(position.time)),
            static_cast<long>(atoms.XdndActionCopy))) {
    // Reset first, so that leaveTarget() clears the rest without messaging a window that just
    // failed.
    drag_->target.reset();
    leaveTarget();
    return;
  }
  drag_->sent = position;
  drag_->awaitingStatus = true;
}

bool XdndSource::send(const Target& target, unsigned long type, long l1, long l2, long l3, long l4) {
  Display* d = connection_.display();
  XEvent event{};
  event.xclient.type = ClientMessage;
  // Names the aware window even when the event is delivered to its proxy, which can tell from it
  // whom the message is for.
  event.xclient.window = target.window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(source_);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  ErrorTrap trap(d);
  XSendEvent(d, target.sendTo, False, NoEventMask, &event);
  return trap.finish() == 0;
}

// --- Answers from targets ---

namespace {

struct Waited {
  unsigned long source;
  Atom selection;
};

// What drop() waits for: messages to the source window and requests for the
// drag's data (a target may read it before it answers).
Bool isDragTraffic(Display*, XEvent* event, XPointer argument) {
  // Xlib runs this predicate with the display locked, so it may inspect the event but must not
  // call Xlib.
  const auto* waited = reinterpret_cast<const Waited*>(argument);
  if (event->type == ClientMessage) return event->xclient.window == waited->source ? True : False;
  if (event->type == SelectionRequest) return event->xselectionrequest.selection == waited->selection ? True : False;
  return False;
}

}  // namespace

void XdndSource::awaitStatus() {
  // Only drag traffic is taken off the queue: other events stay for the
  // loop, and nothing reaches the application while it waits.
  Display* d = connection_.display();
  Waited waited{source_, connection_.atoms().XdndSelection};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(statusWait);
  // Tested again after each event: a status may send the held position, which sets the flag anew,
  // or a failed send may drop the target. One deadline covers them all.
  while (drag_ && drag_->target && drag_->awaitingStatus) {
    XEvent event;
    // Doesn't block, and flushes queued requests when nothing matches, so the position is on its
    // way before the poll.
    if (XCheckIfEvent(d, &event, isDragTraffic, reinterpret_cast<XPointer>(&waited))) {
      if (event.type == ClientMessage) {
        handleClientMessage(event);
      } else {
        handleSelectionRequest(event);
      }
      // Queued traffic is used up before the clock is looked at, so an answer already here counts
      // even at the deadline.
      continue;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // Sleeps in slices: with 120 ms left, at most 50, 50 and 20. The result is ignored, as the
    // queue is checked again either way.
    pollfd descriptor{ConnectionNumber(d), POLLIN, 0};
    ::poll(&descriptor, 1, static_cast<int>(std::min<long>(left.count(), 50)));
  }
}

void XdndSource::handleClientMessage(const XEvent& event) {
  const XClientMessageEvent& message = event.xclient;
  // The data is read as longs, which holds for format 32 alone.
  if (message.format != 32) return;
  const Atoms& atoms = connection_.atoms();
  if (message.message_type == atoms.XdndStatus) {
    handleStatus(message.data.l);
  } else if (message.message_type == atoms.XdndFinished) {
    handleFinished(message.data.l);
  }
}

void XdndSource::handleStatus(const long* l) {
  if (!drag_ || !drag_->target) return;
  auto from = static_cast<unsigned long>(l[0]);
  if (from != drag_->target->window && from != drag_->target->sendTo) return;  // a window we are not talking to
  // Cleared before the held position goes out, or sendPosition() would just hold it again.
  drag_->awaitingStatus = false;
  drag_->accepted = (l[1] & 1) != 0;
  if (auto next = std::exchange(drag_->waiting, std::nullopt)) sendPosition(*next);
}

void XdndSource::handleFinished(const long* l) {
  auto from = static_cast<unsigned long>(l[0]);
  // The newest transfer to that window: an older one ends by its timeout.
  for (auto it = transfers_.rbegin(); it != transfers_.rend(); ++it) {
    if (it->target.window == from || it->target.sendTo == from) {
      // Erasing invalidates the iterator, so the search stops here.
      endTransfer(it->id);
      return;
    }
  }
}

void XdndSource::endTransfer(std::uint64_t id) {
  // An id already gone removes nothing, so the timeout and XdndFinished may come in either order.
  std::erase_if(transfers_, [id](const Transfer& transfer) { return transfer.id == id; });
}

// --- The data ---

const std::string* XdndSource::dataFor(unsigned long time) const {
  // A target asks with the drop's time; one that asks while the drag goes
  // on (or with no time) gets what is offered now.
  if (time != CurrentTime) {
    for (auto it = transfers_.rbegin(); it != transfers_.rend(); ++it) {
      if (it->time == time) return &it->uriList;
    }
  }
  // Also reached by a time that matches no transfer: with drops at 1000 and 2000 and a drag going
  // on, 1000 gets the first drop's list and 1500 the drag's.
  if (drag_ && !drag_->uriList.empty()) return &drag_->uriList;
  if (!transfers_.empty()) return &transfers_.back().uriList;
  return nullptr;
}

bool XdndSource::handleSelectionRequest(const XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  const Atoms& atoms = connection_.atoms();
  if (request.selection != atoms.XdndSelection) return false;
  const std::string* data = request.owner == source_ ? dataFor(request.time) : nullptr;
  std::vector<Atom> offered;
  // With no data nothing is offered. The callback dereferences the pointer, so it must run only
  // for an offered type.
  if (data) offered = {atoms.TARGETS, atoms.TEXT_URI_LIST};
  connection_.answerSelection(request, offered, [&](Atom) {
    return Connection::SelectionData{atoms.TEXT_URI_LIST, *data};
  });
  // True even when nothing could be offered: the selection was this one, and the request has been
  // dealt with.
  return true;
}

}  // namespace platform::x11
