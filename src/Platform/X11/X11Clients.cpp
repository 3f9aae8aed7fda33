/*
 * Describes the windows of the X display, either by asking the server about one (clientInfo) or
 * from state kept up to date by events (Clients). start() fills that state and must run first,
 * since it sets the atoms that reading properties needs; handle() then applies events to it.
 * Stacking and outer places are kept per child of the root, properties and inner places per listed
 * client, and entry() joins the two through the client's top-level. Our own windows are described
 * through links_ instead.
 */
#include "Platform/X11/X11Clients.hpp"

#include "Platform/X11/Xlib.hpp"

#include <algorithm>
#include <string>

#include "Platform/ApplicationIdentity.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Window.hpp"

namespace platform::x11 {

namespace {

// What a client's properties say of it: everything but its place. Whether
// _NET_WM_STATE hides it goes to `hidden`.
void readProperties(Connection& connection, unsigned long client, Atom desktopAtom, WindowInfo& info, bool& hidden) {
  Display* d = connection.display();
  const Atoms& atoms = connection.atoms();
  info.pid = 0;
  auto pid = connection.cardinals(client, atoms._NET_WM_PID);
  if (!pid.empty()) info.pid = static_cast<int>(pid[0]);
  // 0xFFFFFFFF: on every desktop.
  info.desktop.reset();
  auto desktop = connection.cardinals(client, desktopAtom);
  // The mask makes the comparison hold where a 32-bit value was sign-extended into a 64-bit long
  // and reads as -1.
  if (!desktop.empty() && (desktop[0] & 0xFFFFFFFFL) != 0xFFFFFFFFL) info.desktop = desktop[0];
  info.application.clear();
  {
    XClassHint hint{};
    // The client may be destroyed at any moment; the trap catches the X error that asking about it
    // would then raise.
    ErrorTrap trap(d);
    if (XGetClassHint(d, client, &hint)) {
      info.application = applicationIdentity(hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "")
                             .value_or("");
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
  }
  auto extents = connection.cardinals(client, atoms._NET_FRAME_EXTENTS);
  FrameExtents decoration;
  if (extents.size() >= 4) {
    decoration = FrameExtents{.left = static_cast<double>(extents[0]),
                              .right = static_cast<double>(extents[1]),
                              .top = static_cast<double>(extents[2]),
                              .bottom = static_cast<double>(extents[3])};
  }
  info.decoration = decoration;
  auto states = connection.atomList(client, atoms._NET_WM_STATE);
  hidden = std::ranges::find(states, atoms._NET_WM_STATE_HIDDEN) != states.end();
  auto types = connection.atomList(client, atoms._NET_WM_WINDOW_TYPE);
  info.layer = layer::normal;
  // The type goes before the state: a dock that also asks to be above gets layer 20, not 3.
  if (std::ranges::find(types, atoms._NET_WM_WINDOW_TYPE_DOCK) != types.end()) {
    info.layer = layer::dock;
  } else if (std::ranges::find(types, atoms._NET_WM_WINDOW_TYPE_DESKTOP) != types.end()) {
    info.layer = layer::desktop;
  } else if (std::ranges::find(states, atoms._NET_WM_STATE_ABOVE) != states.end()) {
    info.layer = layer::above;
  }
}

// The frame of a client whose window (inside its border) stands at x, y of
// the root (top-left), in model coordinates.
base::Rect frameOf(const FrameExtents& e, int x, int y, int width, int height, double rootHeight) {
  // The extents grow the rectangle outwards before it is flipped: a client of 800 x 600 at 100,
  // 130 with extents 1, 1, 30, 1 (left, right, top, bottom) becomes 802 x 631 at 99, 100.
  return flipped(base::Rect{x - e.left, y - e.top, width + e.left + e.right, height + e.top + e.bottom}, rootHeight);
}

}  // namespace

WindowInfo clientInfo(Connection& connection, unsigned long client, double rootHeight) {
  Display* d = connection.display();
  WindowInfo info{.id = client};
  bool hidden = false;
  readProperties(connection, client, connection.atom("_NET_WM_DESKTOP"), info, hidden);
  XWindowAttributes attributes{};
  ::Window child = 0;
  int x = 0, y = 0;
  {
    ErrorTrap trap(d);
    // Translating the client's own 0, 0 to the root gives its place however deeply the window
    // manager has nested it.
    bool ok = XGetWindowAttributes(d, client, &attributes) &&
              XTranslateCoordinates(d, client, connection.root(), 0, 0, &x, &y, &child);
    if (trap.finish() != 0 || !ok) {
      // The window went away while being read: what its properties said is returned, with an empty
      // frame.
      info.onScreen = false;
      return info;
    }
  }
  info.frame = frameOf(info.decoration, x, y, attributes.width, attributes.height, rootHeight);
  // IsViewable also requires every ancestor to be mapped, so a client in an unmapped frame counts
  // as off screen.
  info.onScreen = attributes.map_state == IsViewable && !hidden;
  return info;
}

// --- The list kept from events ---

Clients::Clients(Connection& connection, Links links) : connection_(connection), links_(std::move(links)) {}

void Clients::start() {
  desktopAtom_ = connection_.atom("_NET_WM_DESKTOP");
  wmClassAtom_ = XA_WM_CLASS;
  children_ = connection_.children(connection_.root());
  clientListChanged();
}

void Clients::created(unsigned long xid) {
  // Adds the window on top without waiting for its CreateNotify, which then finds it here and adds
  // nothing. Its geometry is read when geometryOf() is asked for it.
  if (!isRootChild(xid)) children_.push_back(xid);
}

bool Clients::isRootChild(unsigned long xid) const { return std::ranges::find(children_, xid) != children_.end(); }

void Clients::raise(unsigned long xid, std::optional<unsigned long> above) {
  // children_ runs from bottom to top. Taking the window out first lets one insertion serve moves
  // both ways: with A, B, C, putting A above B leaves B, C and then gives B, A, C. No value for
  // `above` means the top, None the bottom.
  std::erase(children_, xid);
  if (!above) {
    children_.push_back(xid);  // to the top
  } else if (*above == None) {
    children_.insert(children_.begin(), xid);
  } else if (auto sibling = std::ranges::find(children_, *above); sibling != children_.end()) {
    children_.insert(std::next(sibling), xid);
  } else {
    children_.push_back(xid);  // a sibling not known yet: the order is fixed by its own event
  }
}

const Clients::Geometry* Clients::geometryOf(unsigned long xid) {
  // A known geometry is trusted without a round trip, since handle() keeps it current. A failed
  // read gives null and stores nothing, so a later call asks again.
  if (auto known = geometry_.find(xid); known != geometry_.end()) return &known->second;
  XWindowAttributes attributes{};
  Display* d = connection_.display();
  ErrorTrap trap(d);
  bool ok = XGetWindowAttributes(d, xid, &attributes);
  if (trap.finish() != 0 || !ok) return nullptr;
  return &(geometry_[xid] = Geometry{.x = attributes.x, .y = attributes.y, .width = attributes.width,
                                     .height = attributes.height, .border = attributes.border_width,
                                     .mapped = attributes.map_state != IsUnmapped});
}

void Clients::clientListChanged() {
  auto listed = connection_.windows(connection_.root(), connection_.atoms()._NET_CLIENT_LIST_STACKING);
  // Clients still listed keep their entries, which events have kept current; only newcomers cost
  // round trips. The order of this list is not used, as stacking comes from children_.
  std::erase_if(clients_, [&](const auto& entry) { return std::ranges::find(listed, entry.first) == listed.end(); });
  for (::Window xid : listed) {
    if (!clients_.contains(xid)) adopt(xid);
  }
}

void Clients::adopt(unsigned long xid) {
  Display* d = connection_.display();
  Client client;
  client.info.id = xid;
  // Selecting input replaces the mask this connection has on a window, so doing it on one of ours
  // would drop the events that window asked for.
  X11Window* ours = links_.ours(xid);
  {
    ErrorTrap trap(d);
    // Told from now on; what changed before is read below.
    if (!ours) XSelectInput(d, xid, PropertyChangeMask | StructureNotifyMask);
    if (trap.finish() != 0) return;  // gone already; the list will say so
  }
  // The top-level and the direct parent.
  ::Window current = xid;
  // Climbs from the client to the window directly below the root. For a client in a frame, the
  // first pass notes the frame as parent and the second finds the root above it, making the frame
  // the top. An unframed client is its own top after one pass. The bound ends the climb if windows
  // keep being reparented meanwhile.
  for (int depth = 0; depth < 64 && !client.top; ++depth) {
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(d);
    int ok = XQueryTree(d, current, &rootReturn, &parent, &children, &count);
    if (children) XFree(children);
    if (trap.finish() != 0 || !ok) return;
    if (current == xid) client.parent = parent;
    if (parent == connection_.root() || parent == 0) client.top = current;
    current = parent;
  }
  // entry() cannot ask the server, so the top-level's geometry has to be known before the client
  // is stored. A client given up here is tried again when the list next changes.
  if (!client.top || !geometryOf(client.top)) return;
  if (!ours) {
    readProperties(xid, client);
    readPlace(xid, client);
  }
  clients_[xid] = std::move(client);
}

void Clients::readProperties(unsigned long xid, Client& client) {
  x11::readProperties(connection_, xid, desktopAtom_, client.info, client.hidden);
}

void Clients::readPlace(unsigned long xid, Client& client) {
  Display* d = connection_.display();
  XWindowAttributes attributes{};
  ::Window child = 0;
  int x = 0, y = 0;
  ErrorTrap trap(d);
  // The offset runs from the top-level's inside corner to the client's inside corner, across all
  // windows between. On failure the old place stays.
  bool ok = XGetWindowAttributes(d, xid, &attributes) &&
            (client.top == xid || XTranslateCoordinates(d, xid, client.top, 0, 0, &x, &y, &child));
  if (trap.finish() != 0 || !ok) return;
  client.width = attributes.width;
  client.height = attributes.height;
  // This is the window's own state: IsUnviewable, mapped under an unmapped ancestor, counts as
  // mapped, and entry() looks at the top-level separately.
  client.mapped = attributes.map_state != IsUnmapped;
  // Inside its own border; a top-level's border is the frame's, below.
  client.offsetX = client.top == xid ? 0 : x;
  client.offsetY = client.top == xid ? 0 : y;
}

void Clients::reparented(unsigned long xid, unsigned long parent) {
  auto found = clients_.find(xid);
  if (found == clients_.end()) return;
  Client& client = found->second;
  if (client.parent == parent) return;  // told twice: by the root and by the window
  client.parent = parent;
  if (parent == connection_.root()) {
    client.top = xid;
  } else if (isRootChild(parent)) {
    client.top = parent;
  } else if (auto top = connection_.topLevel(xid)) {
    client.top = *top;
  } else {
    return;
  }
  (void)geometryOf(client.top);
  // The old offset was measured in the former top-level and means nothing in the new one.
  if (!links_.ours(xid)) readPlace(xid, client);
}

void Clients::handle(const _XEvent& given) {
  const XEvent& event = given;
  const ::Window root = connection_.root();
  // One change can arrive twice, reported by the root for its children and by the window itself.
  // The `event` field tells which: the root's reports update children_ and geometry_, a window's
  // own reports its entry in clients_. Handling both must therefore do no harm.
  switch (event.type) {
    case CreateNotify: {
      const XCreateWindowEvent& e = event.xcreatewindow;
      if (e.parent != root || isRootChild(e.window)) break;
      children_.push_back(e.window);
      geometry_[e.window] = Geometry{.x = e.x, .y = e.y, .width = e.width, .height = e.height,
                                     .border = e.border_width};
      break;
    }
    case DestroyNotify: {
      const XDestroyWindowEvent& e = event.xdestroywindow;
      if (e.event == root) {
        std::erase(children_, e.window);
        geometry_.erase(e.window);
      }
      clients_.erase(e.window);
      break;
    }
    case ReparentNotify: {
      const XReparentEvent& e = event.xreparent;
      if (e.event == root) {
        if (e.parent == root) {
          if (!isRootChild(e.window)) children_.push_back(e.window);
          geometry_.erase(e.window);  // its size is read when needed
        } else {
          std::erase(children_, e.window);
          geometry_.erase(e.window);
        }
      }
      reparented(e.window, e.parent);
      break;
    }
    case ConfigureNotify: {
      const XConfigureEvent& e = event.xconfigure;
      if (e.event == root) {
        // Here `above` names the sibling directly beneath the window, or None when it is at the
        // bottom, which is what raise() expects.
        if (isRootChild(e.window)) raise(e.window, e.above);
        // A place not known yet is read whole when a client needs it.
        if (auto known = geometry_.find(e.window); known != geometry_.end()) {
          Geometry& g = known->second;
          g.x = e.x;
          g.y = e.y;
          g.width = e.width;
          g.height = e.height;
          g.border = e.border_width;
        }
      } else if (e.event == e.window && !e.send_event) {
        // A client's own change: its size, and where it stands in its frame
        // (a synthetic notice gives root coordinates, which the frame's
        // own notice already tells).
        auto found = clients_.find(e.window);
        if (found == clients_.end() || links_.ours(e.window)) break;
        Client& client = found->second;
        client.width = e.width;
        client.height = e.height;
        // A client that is its own top-level keeps offset 0; its place comes from geometry_.
        if (client.top == e.window) break;
        if (client.parent == client.top) {
          // The event gives the outer corner relative to the direct parent, so the border is added
          // to get inside: x = 4 with border 1 gives 5. This works only when that parent is the
          // top-level; deeper nesting is measured afresh.
          client.offsetX = e.x + e.border_width;
          client.offsetY = e.y + e.border_width;
        } else {
          readPlace(e.window, client);
        }
      }
      break;
    }
    case CirculateNotify: {
      const XCirculateEvent& e = event.xcirculate;
      if (e.event != root || !isRootChild(e.window)) break;
      raise(e.window, e.place == PlaceOnTop ? std::nullopt : std::optional<unsigned long>(None));
      break;
    }
    case MapNotify:
    case UnmapNotify: {
      const bool mapped = event.type == MapNotify;
      const ::Window window = mapped ? event.xmap.window : event.xunmap.window;
      const ::Window reported = mapped ? event.xmap.event : event.xunmap.event;
      if (reported == root) {
        // Kept apart from the client's own flag below, because a frame and the client in it can be
        // unmapped independently.
        if (auto g = geometry_.find(window); g != geometry_.end()) g->second.mapped = mapped;
      }
      if (reported == window) {
        if (auto found = clients_.find(window); found != clients_.end()) found->second.mapped = mapped;
      }
      break;
    }
    case PropertyNotify: {
      const XPropertyEvent& e = event.xproperty;
      if (e.window == root) break;
      auto found = clients_.find(e.window);
      if (found == clients_.end() || links_.ours(e.window)) break;
      const Atoms& atoms = connection_.atoms();
      const Atom a = e.atom;
      if (a == atoms._NET_WM_PID || a == wmClassAtom_ || a == desktopAtom_ || a == atoms._NET_FRAME_EXTENTS ||
          a == atoms._NET_WM_STATE || a == atoms._NET_WM_WINDOW_TYPE) {
        // All properties are read again whichever changed, since the layer depends on type and
        // state together.
        readProperties(e.window, found->second);
      }
      break;
    }
    default:
      break;
  }
}

WindowInfo Clients::entry(unsigned long xid, const Client& client) const {
  WindowInfo info = client.info;
  info.id = xid;
  auto g = geometry_.find(client.top);
  // Without the top-level's geometry there is no place to give, so the frame stays empty and the
  // window counts as off screen.
  if (g == geometry_.end()) {
    info.onScreen = false;
    return info;
  }
  const Geometry& top = g->second;
  // Adds up the way from the root to the client's inside: a top-level at 100 with border 0 and
  // offset 5 gives 105, and frameOf() then takes a left extent of 5 off again, back to 100.
  const int x = top.x + top.border + client.offsetX;
  const int y = top.y + top.border + client.offsetY;
  info.frame = frameOf(info.decoration, x, y, client.width, client.height, links_.rootHeight());
  // For an unframed client the one flag is enough; a framed one needs its frame mapped as well.
  const bool viewable = client.mapped && (client.top == xid || top.mapped);
  info.onScreen = viewable && !client.hidden;
  return info;
}

std::optional<WindowInfo> Clients::known(unsigned long client) const {
  auto found = clients_.find(client);
  // Checked before links_.ours(), so one of our own windows that is not a listed client gives
  // nothing here, though list() can still include it.
  if (found == clients_.end()) return std::nullopt;
  if (X11Window* window = links_.ours(client)) return links_.describe(*window);
  return entry(client, found->second);
}

std::vector<WindowInfo> Clients::list() const {
  std::map<unsigned long, unsigned long> clientOfTop;
  // The stack holds frames while callers want clients, so each top-level leads back to its client.
  for (const auto& [xid, client] : clients_) clientOfTop[client.top] = xid;
  std::vector<WindowInfo> list;
  list.reserve(clients_.size() + 8);
  // Walking backwards turns bottom-to-top into the front-to-back order of the result. Root
  // children that are neither ours nor the top-level of a listed client are left out.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    unsigned long xid = *it;
    if (auto found = clientOfTop.find(*it); found != clientOfTop.end()) xid = found->second;
    if (X11Window* window = links_.ours(xid)) {
      list.push_back(links_.describe(*window));
    } else if (auto client = clients_.find(xid); client != clients_.end()) {
      list.push_back(entry(xid, client->second));
    }
  }
  return list;
}

}  // namespace platform::x11
