/*
 * Plays two X clients from one test thread: the window system under test on its own connection,
 * and the other applications on `other_`. Requests of the other client are pushed out with XSync,
 * and what comes back is handled only while waitUntil() or settle() runs. Both pump the loop,
 * dispatch our system's events, count button presses and serve the drop targets, so a test that
 * waits in some other way sees neither side move on. Windows made here are kept in `made_` until
 * the destructor, and drag messages change the state in `dropTargets_` that tests read.
 */
#include "Platform/X11/X11Driver.hpp"

#include <poll.h>

#include <chrono>

#include "Base/Spawn.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Keys.hpp"
#include "Platform/X11/Xlib.hpp"

namespace platform::x11::testing {

namespace {
// Every wait of these tests is bounded by this watchdog. It is generous:
// on a busy machine openbox may take seconds to start managing windows,
// while a normal run waits milliseconds.
constexpr auto bound = std::chrono::seconds(20);
}  // namespace

X11Driver::X11Driver() {
  auto opened = X11WindowSystem::open(loop_);
  if (!opened) {
    ADD_FAILURE() << opened.message();
    // A constructor cannot leave through ASSERT, and going on would dereference a null `system_`
    // in the calls below.
    std::abort();
  }
  system_ = std::move(opened).value();
  other_ = XOpenDisplay(nullptr);
  QV_CHECK(other_ != nullptr);
}

X11Driver::~X11Driver() {
  // destroyForeignWindow() takes its window out of `made_`, so none is destroyed a second time
  // here.
  for (unsigned long id : made_) XDestroyWindow(other_, id);
  XCloseDisplay(other_);
}

// Describes the window fully before mapping it, because the window manager reads these properties
// when it takes the window in. Returns once managed() holds; if the wait runs out, the test is
// marked failed and the id is still returned.
WindowId X11Driver::makeWindow(const base::Rect& frame, int pid, const std::string& instance,
                               const std::string& className, bool dock, const std::vector<long>& strut) {
  ::Window root = DefaultRootWindow(other_);
  // Frames count y upwards from the screen's bottom, X downwards from its top. On a screen 768
  // high, a frame at y 80 with height 300 starts at 768 - 380 = 388.
  base::Rect r = flipped(frame, DisplayHeight(other_, DefaultScreen(other_)));
  ::Window w = XCreateSimpleWindow(other_, root, static_cast<int>(r.x()), static_cast<int>(r.y()),
                                   static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()), 0, 0,
                                   0x336699);
  XSelectInput(other_, w, ButtonPressMask | StructureNotifyMask);
  XClassHint hint{const_cast<char*>(instance.c_str()), const_cast<char*>(className.c_str())};
  XSetClassHint(other_, w, &hint);
  // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so the address
  // of the int would not do.
  long pidValue = pid;
  XChangeProperty(other_, w, XInternAtom(other_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pidValue), 1);
  XSizeHints size{};
  // Marks position and size as the user's choice, so that the window manager keeps them rather
  // than placing the window itself.
  size.flags = USPosition | USSize;
  size.x = static_cast<int>(r.x());
  size.y = static_cast<int>(r.y());
  size.width = static_cast<int>(r.width());
  size.height = static_cast<int>(r.height());
  XSetWMNormalHints(other_, w, &size);
  if (dock) {
    Atom type = XInternAtom(other_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(other_, w, XInternAtom(other_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // Copied because XChangeProperty wants a pointer to non-const data.
    std::vector<long> values = strut;
    XChangeProperty(other_, w, XInternAtom(other_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(values.data()), static_cast<int>(values.size()));
  }
  XMapWindow(other_, w);
  // The wait below asks about `w` over our own connection, and the server keeps no order between
  // two connections. Without the sync it might not know the window yet.
  XSync(other_, False);
  made_.push_back(w);
  // The streamed lambda runs only when the expectation fails; it reports the client list and map
  // state as they are then.
  EXPECT_TRUE(waitUntil([&] { return managed(w); })) << "the window manager took the window " << w << ": " << [&] {
    Connection& c = system_->connection();
    std::string text = "clients";
    for (auto id : c.windows(c.root(), c.atoms()._NET_CLIENT_LIST_STACKING)) text += " " + std::to_string(id);
    XWindowAttributes attributes{};
    XGetWindowAttributes(c.display(), w, &attributes);
    return text + ", map state " + std::to_string(attributes.map_state);
  }();
  return w;
}

WindowId X11Driver::addForeignWindow(const base::Rect& frame, int pid, const std::string& instance,
                                     const std::string& className) {
  return makeWindow(frame, pid, instance, className, false, {});
}

WindowId X11Driver::addDock(const base::Rect& frame, const std::vector<long>& strut) {
  return makeWindow(frame, 1, "dock", "Dock", true, strut);
}

// Asks for three things in turn: the window is listed, it is viewable (so a frame around it is
// mapped too), and its WM_STATE is normal.
bool X11Driver::managed(unsigned long id) {
  Connection& c = system_->connection();
  auto clients = c.windows(c.root(), c.atoms()._NET_CLIENT_LIST_STACKING);
  if (std::ranges::find(clients, id) == clients.end()) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(c.display(), id, &attributes) || attributes.map_state != IsViewable) return false;
  // Mapped is not enough: an iconified window is unmapped only after its state says so.
  auto state = c.cardinals(id, c.atoms().WM_STATE, c.atoms().WM_STATE);
  return !state.empty() && state[0] == NormalState;
}

// The message goes to the root window with the substructure masks, which is where a window manager
// listens; the window it concerns is named in the event. Data fields not set here stay 0.
void X11Driver::sendToWindowManager(WindowId id, const char* message, long first, long second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(other_, message, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  XSendEvent(other_, DefaultRootWindow(other_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(other_, False);
}

// As a pager would: the user asked for it (source indication 2).
void X11Driver::moveForeignWindow(WindowId id, const base::Rect& frame) {
  base::Rect r = flipped(frame, DisplayHeight(other_, DefaultScreen(other_)));
  // Static gravity: the position given is the window's own, not its frame's.
  XSizeHints size{};
  size.flags = USPosition | USSize | PWinGravity;
  size.x = static_cast<int>(r.x());
  size.y = static_cast<int>(r.y());
  size.width = static_cast<int>(r.width());
  size.height = static_cast<int>(r.height());
  size.win_gravity = StaticGravity;
  // The hints go first, so that the window manager already knows the gravity when the move request
  // arrives.
  XSetWMNormalHints(other_, id, &size);
  XMoveResizeWindow(other_, id, size.x, size.y, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
  XSync(other_, False);
}

// The two messages order their data differently: activation has the source indication first,
// closing has the time first and the source second. 2 stands for a pager, acting directly for the
// user.
void X11Driver::raiseForeignWindow(WindowId id) { sendToWindowManager(id, "_NET_ACTIVE_WINDOW", 2, 0); }
void X11Driver::askToClose(WindowId id) { sendToWindowManager(id, "_NET_CLOSE_WINDOW", CurrentTime, 2); }
void X11Driver::askToMinimise(WindowId id) { sendToWindowManager(id, "WM_CHANGE_STATE", IconicState, 0); }

// Blocks until the program ends without pumping our side, so its effects show only after a
// settle() or waitUntil(). A failed ASSERT leaves just this function; the caller goes on.
void X11Driver::xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto pid = base::spawn(argv);
  ASSERT_TRUE(pid.ok()) << pid.message();
  auto status = base::waitExit(pid.value());
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(status.value(), 0);
}

// Control, shift and a key whose keysym is XK_Return give "ctrl+shift+Return".
void X11Driver::pressKey(const KeyChord& chord) {
  std::string combo;
  if (chord.modifiers.contains(Modifiers::control())) combo += "ctrl+";
  if (chord.modifiers.contains(Modifiers::alt())) combo += "alt+";
  if (chord.modifiers.contains(Modifiers::super())) combo += "super+";
  if (chord.modifiers.contains(Modifiers::shift())) combo += "shift+";
  combo += XKeysymToString(keysymFor(chord.key));
  xdotool({"key", combo});
  settle();
}

void X11Driver::holdHotKeyElsewhere(const KeyChord& chord) {
  KeyCode code = XKeysymToKeycode(other_, keysymFor(chord.key));
  // The server grants a key with given modifiers on a window to one client only, so a later grab
  // of the same chord by our side is refused. This one lasts until `other_` is closed.
  XGrabKey(other_, code, modifierMask(chord.modifiers), DefaultRootWindow(other_), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other_, False);
}

std::optional<std::string> X11Driver::clipboardReadElsewhere() {
  return readSelectionElsewhere("CLIPBOARD", "UTF8_STRING");
}

// Each read uses a window of its own, so a late answer to an earlier read cannot be taken for this
// one. The wait goes through waitUntil() because the owner may be our own window system, which
// answers only when dispatched. A refusal and a timeout both return nothing, but the timeout also
// fails the test.
std::optional<std::string> X11Driver::readSelectionElsewhere(const char* selection, const char* target) {
  ::Window w = XCreateSimpleWindow(other_, DefaultRootWindow(other_), 0, 0, 1, 1, 0, 0, 0);
  made_.push_back(w);
  Atom property = XInternAtom(other_, "DRIVER_CLIP", False);
  XConvertSelection(other_, atom(selection), atom(target), property, w, CurrentTime);
  XSync(other_, False);
  std::optional<std::string> text;
  bool answered = waitUntil([&] {
    XEvent event;
    while (XCheckTypedWindowEvent(other_, w, SelectionNotify, &event)) {
      // No property means the owner refused: that is an answer, so the wait ends with `text` still
      // empty.
      if (event.xselection.property == None) return true;
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      // The length is counted in 32-bit units, so up to 4 MiB are read; True deletes the property
      // once it is read to its end.
      XGetWindowProperty(other_, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                         &data);
      if (data && type == XA_ATOM && format == 32) {
        text = "";
        for (unsigned long i = 0; i < count; ++i) {
          // Format 32 items arrive as longs, the size of an Atom, so the data can be indexed as
          // atoms.
          char* name = XGetAtomName(other_, reinterpret_cast<Atom*>(data)[i]);
          *text += (i ? " " : "") + std::string(name ? name : "?");
          if (name) XFree(name);
        }
      } else if (data) {
        text = std::string(reinterpret_cast<char*>(data), count);
      }
      if (data) XFree(data);
      return true;
    }
    return false;
  });
  EXPECT_TRUE(answered) << "the owner of " << selection << " answered";
  return text;
}

unsigned long X11Driver::atom(const char* name) { return XInternAtom(other_, name, False); }

// --- A program that takes drops ---

WindowId X11Driver::addDropTarget(const base::Rect& frame, ThroughProxy proxy) {
  WindowId w = makeWindow(frame, 4700, "droptarget", "DropTarget", false, {});
  long version = 5;
  ::Window aware = w;
  if (proxy == ThroughProxy::yes) {
    aware = XCreateSimpleWindow(other_, DefaultRootWindow(other_), -10, -10, 1, 1, 0, 0, 0);
    made_.push_back(aware);
    // The proxy has to name itself as well: that is how a drag source tells a live proxy from a
    // property left behind by a dead one.
    for (::Window named : {w, aware}) {
      XChangeProperty(other_, named, atom("XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&aware), 1);
    }
  }
  XChangeProperty(other_, aware, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&version), 1);
  XSync(other_, False);
  // Keyed by `w` even with a proxy: messages sent to the proxy still carry `w` in their window
  // field, and serveDropTargets() matches on that field.
  dropTargets_[w] = DropTarget{};
  return w;
}

void X11Driver::destroyForeignWindow(WindowId id) {
  // Forgotten first, as the destructor would otherwise destroy the window again and raise an X
  // error. References from dropTarget() are dead after this.
  std::erase(made_, id);
  dropTargets_.erase(id);
  XDestroyWindow(other_, id);
  XSync(other_, False);
}

// Values past the fifth are dropped and missing ones stay 0. With an empty event mask the server
// delivers to the client that created `to`, whatever that client selected.
void X11Driver::sendClientMessage(unsigned long to, const char* type, int format, std::vector<long> values) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = atom(type);
  event.xclient.format = format;
  for (std::size_t i = 0; i < values.size() && i < 5; ++i) event.xclient.data.l[i] = values[i];
  XSendEvent(other_, to, False, NoEventMask, &event);
  XSync(other_, False);
}

// Accepting sends 3 (bit 0 for yes, plus bit 1) with the copy action, refusing sends 2 with no
// action. The zeros between are an empty rectangle.
void X11Driver::sendStatus(WindowId id) {
  DropTarget& target = dropTargets_.at(id);
  target.statusHeld = false;
  // Bit 1 asks for every position, not only those outside a rectangle.
  sendClientMessage(target.source, "XdndStatus", 32,
                    {static_cast<long>(id), target.accepts ? 3L : 2L, 0, 0,
                     target.accepts ? static_cast<long>(atom("XdndActionCopy")) : 0L});
}

void X11Driver::answerHeld(WindowId id) {
  // `accepts` is read now, not when the position came, so a test may change it in between. Several
  // held positions get one answer.
  if (dropTargets_.at(id).statusHeld) sendStatus(id);
}

// Follows one drag: enter names the source that all replies go to, each position is answered or
// held, and drop asks for the data. The data comes later as a SelectionNotify, handled first here.
void X11Driver::handleDropMessage(WindowId id, const XEvent& event) {
  DropTarget& target = dropTargets_.at(id);
  if (event.type == SelectionNotify) {
    if (event.xselection.property != None) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(other_, id, event.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                         &count, &after, &data);
      target.received.emplace_back(data ? std::string(reinterpret_cast<char*>(data), count) : std::string());
      if (data) XFree(data);
    } else {
      target.received.emplace_back("(refused)");
    }
    if (target.finishes) {
      // Sent only after the property has been read, since the source may give up the data once it
      // hears this.
      sendClientMessage(target.source, "XdndFinished", 32,
                        {static_cast<long>(id), 1, static_cast<long>(atom("XdndActionCopy"))});
    }
    return;
  }
  const XClientMessageEvent& message = event.xclient;
  const long* l = message.data.l;
  if (message.message_type == atom("XdndEnter")) {
    target.messages.emplace_back("enter");
    target.source = static_cast<unsigned long>(l[0]);
    // The version sits in the top byte: 0x05000000 gives 5.
    target.version = static_cast<int>(static_cast<unsigned long>(l[1]) >> 24);
    target.types.clear();
    for (int i = 2; i < 5; ++i) {
      // The message has three slots for types; None marks an unused one.
      if (l[i] != None) target.types.push_back(static_cast<unsigned long>(l[i]));
    }
  } else if (message.message_type == atom("XdndPosition")) {
    target.messages.emplace_back("position");
    // Both coordinates share one long, x in the upper 16 bits: 0x00C80096 is x 200, y 150.
    target.positions.emplace_back(static_cast<int>((l[2] >> 16) & 0xffff), static_cast<int>(l[2] & 0xffff));
    if (target.holdsStatus) {
      target.statusHeld = true;
    } else {
      sendStatus(id);
    }
  } else if (message.message_type == atom("XdndLeave")) {
    target.messages.emplace_back("leave");
  } else if (message.message_type == atom("XdndDrop")) {
    target.messages.emplace_back("drop");
    // Passes on the drop's own timestamp, by which the source can tell which drag the request
    // belongs to.
    XConvertSelection(other_, atom("XdndSelection"), atom("text/uri-list"), atom("DRIVER_DROP"), id,
                      static_cast<Time>(l[2]));
    XSync(other_, False);
  }
}

// Takes only these two event types for these windows and leaves the rest queued.
// handleDropMessage() neither adds nor removes targets, which keeps this walk over the map valid.
void X11Driver::serveDropTargets() {
  for (auto& [id, target] : dropTargets_) {
    XEvent event;
    while (XCheckTypedWindowEvent(other_, id, ClientMessage, &event) ||
           XCheckTypedWindowEvent(other_, id, SelectionNotify, &event)) {
      handleDropMessage(id, event);
    }
  }
}

// Pumps both clients, then tests the condition, and only then the deadline. The condition is
// therefore tested at least once, and one that comes true in the last round still counts.
bool X11Driver::waitUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  Display* ours = system_->connection().display();
  for (;;) {
    loop_.runPending();
    system_->dispatchPending();
    // The other client's own events (presses on its windows) are counted here.
    XEvent event;
    while (XCheckMaskEvent(other_, ButtonPressMask, &event)) ++presses_[event.xbutton.window];
    serveDropTargets();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Wakes when either connection has data, or after 20 ms at the latest, because a condition may
    // rest on things neither socket announces, such as pixels another program drew.
    pollfd fds[2] = {{ConnectionNumber(ours), POLLIN, 0}, {ConnectionNumber(other_), POLLIN, 0}};
    ::poll(fds, 2, 20);
  }
}

// Does not wait for other processes: what the window manager has yet to do needs waitUntil().
void X11Driver::settle() {
  // The other client goes first, so that its requests are carried out before our sync collects the
  // events they cause.
  XSync(other_, False);
  XSync(system_->connection().display(), False);
  loop_.runPending();
  system_->dispatchPending();
  XEvent event;
  while (XCheckMaskEvent(other_, ButtonPressMask, &event)) ++presses_[event.xbutton.window];
  serveDropTargets();
  // What the targets answered reaches us too.
  XSync(other_, False);
  XSync(system_->connection().display(), False);
  system_->dispatchPending();
}

int X11Driver::pressesReceived(WindowId id) {
  settle();
  // Counts since the driver was made, not since the last call; a window never pressed gives 0.
  return presses_[id];
}

unsigned long X11Driver::rootPixel(int x, int y) {
  XImage* image = XGetImage(other_, DefaultRootWindow(other_), x, y, 1, 1, AllPlanes, ZPixmap);
  // Real pixels are masked to 24 bits below, so this value cannot be mistaken for a colour.
  if (!image) return 0xffffffff;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return pixel;
}

// Climbs from each window to the child of the root that holds it, then lists the root's children
// from the front.
std::vector<WindowId> X11Driver::serverStacking(const std::vector<WindowId>& ids) {
  ::Window root = DefaultRootWindow(other_);
  auto childrenOf = [&](::Window w, ::Window* parentOut) {
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> list;
    if (XQueryTree(other_, w, &rootReturn, &parent, &children, &count)) list.assign(children, children + count);
    if (children) XFree(children);
    if (parentOut) *parentOut = parent;
    return list;
  };
  // Which child of the root holds each window (itself, or the frame it was put in).
  std::map<::Window, WindowId> held;
  // A client inside frame F has parent F, and F has the root as parent, so F is recorded as
  // holding the client. Parent 0 means the query failed or the root itself was given; such an id
  // is left out.
  for (WindowId id : ids) {
    ::Window current = id;
    ::Window parent = 0;
    while (childrenOf(current, &parent), parent != 0 && parent != root) current = parent;
    if (parent == root) held[current] = id;
  }
  std::vector<WindowId> order;
  auto children = childrenOf(root, nullptr);  // bottom to top
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto found = held.find(*it);
    order.push_back(found == held.end() ? 0 : found->second);
  }
  return order;
}

// Weaker than managed(): it does not ask whether the window is mapped or iconified.
bool X11Driver::listedByWindowManager(WindowId id) {
  Connection& c = system_->connection();
  auto clients = c.windows(c.root(), c.atoms()._NET_CLIENT_LIST_STACKING);
  return std::ranges::find(clients, id) != clients.end();
}

}  // namespace platform::x11::testing
