#include "Platform/X11/X11WindowSystem.hpp"

#include "Platform/X11/Xlib.hpp"
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>

#include "Platform/ApplicationIdentity.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Clients.hpp"
#include "Platform/X11/X11Clipboard.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11HotKeys.hpp"
#include "Platform/X11/X11Input.hpp"
#include "Platform/X11/X11Screens.hpp"
#include "Platform/X11/X11Stacking.hpp"
#include "Platform/X11/X11Window.hpp"
#include "Platform/X11/XdndSource.hpp"

namespace platform::x11 {

base::Result<std::unique_ptr<X11WindowSystem>> X11WindowSystem::open(base::RunLoop& loop, const char* display) {
  auto connection = Connection::open(display);
  if (!connection) return connection.error();
  std::unique_ptr<X11WindowSystem> system(new X11WindowSystem(loop, std::move(connection).value()));
  if (auto started = system->start(); !started) return started.error();
  return system;
}

namespace {

// Xlib's after-function has no user data: what to call for each display.
std::unordered_map<Display*, std::function<void()>>& afterRequestByDisplay() {
  static std::unordered_map<Display*, std::function<void()>> calls;
  return calls;
}

int afterRequest(Display* display) {
  auto& calls = afterRequestByDisplay();
  if (auto it = calls.find(display); it != calls.end()) it->second();
  return 0;
}

}  // namespace

X11WindowSystem::X11WindowSystem(base::RunLoop& loop, std::unique_ptr<Connection> connection)
    : loop_(loop), connection_(std::move(connection)), pid_(static_cast<int>(::getpid())) {}

X11WindowSystem::~X11WindowSystem() {
  weak_.invalidate();
  watch_.cancel();
  Display* d = connection_->display();
  XSetAfterFunction(d, nullptr);
  afterRequestByDisplay().erase(d);
  hotKeys_.reset();  // releases the grabs
  for (auto& [xid, window] : windows_) window->system_ = nullptr;
  if (utility_) XDestroyWindow(d, utility_);
  if (probe_) XDestroyWindow(d, probe_);
  if (argbColormap_) XFreeColormap(d, argbColormap_);
  XSync(d, False);
}

base::Status X11WindowSystem::start() {
  Display* d = connection_->display();
  ::Window root = connection_->root();

  int event = 0, error = 0;
  if (!XQueryExtension(d, "XInputExtension", &xiOpcode_, &event, &error)) {
    return base::Status::failure("the X server has no XInput extension");
  }
  int major = 2, minor = 2;
  if (XIQueryVersion(d, &major, &minor) != Success) {
    return base::Status::failure("the X server's XInput is older than 2.2");
  }
  if (!XRRQueryExtension(d, &randrEvent_, &error)) return base::Status::failure("the X server has no XRandR");
  int fixesEvent = 0;
  if (!XFixesQueryExtension(d, &fixesEvent, &error)) return base::Status::failure("the X server has no XFixes");

  XVisualInfo info{};
  if (!XMatchVisualInfo(d, connection_->screen(), 24, TrueColor, &info)) {
    return base::Status::failure("the X server offers no 24-bit true-colour visual");
  }
  visual_ = info.visual;
  colormap_ = XCreateColormap(d, root, info.visual, AllocNone);
  XVisualInfo argb{};
  if (XMatchVisualInfo(d, connection_->screen(), 32, TrueColor, &argb)) {
    argbVisual_ = argb.visual;
    argbColormap_ = XCreateColormap(d, root, argb.visual, AllocNone);
  }
  fixesEvent_ = fixesEvent;
  const std::string selection = "_NET_WM_CM_S" + std::to_string(connection_->screen());
  compositorSelection_ = connection_->atom(selection.c_str());
  XFixesSelectSelectionInput(d, root, compositorSelection_,
                             XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  compositing_ = XGetSelectionOwner(d, compositorSelection_) != None;

  // Key repeat sends presses only, so a held key reads as repeated presses.
  XkbSetDetectableAutoRepeat(d, True, nullptr);

  input_ = std::make_unique<Input>(*connection_, Input::Links{
                                                     .ours = [this](unsigned long xid) { return ours(xid); },
                                                     .rootHeight = [this] { return rootHeight_; },
                                                     .noteTime = [this](unsigned long time) { noteTime(time); },
                                                 });
  stacking_ = std::make_unique<Stacking>(*connection_, [this](unsigned long xid) { return ours(xid); });
  hotKeys_ = std::make_unique<HotKeys>(*connection_);

  XWindowAttributes rootAttributes{};
  XGetWindowAttributes(d, root, &rootAttributes);
  rootWidth_ = rootAttributes.width;
  rootHeight_ = rootAttributes.height;
  XSelectInput(d, root, rootAttributes.your_event_mask | PropertyChangeMask | SubstructureNotifyMask);
  clients_ = std::make_unique<Clients>(*connection_, Clients::Links{
                                                         .ours = [this](unsigned long xid) { return ours(xid); },
                                                         .rootHeight = [this] { return rootHeight_; },
                                                         .describe = [this](X11Window& w) { return describe(w); },
                                                     });
  clients_->start();
  XRRSelectInput(d, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mask, XI_DeviceChanged);
  XIEventMask events{XIAllDevices, sizeof mask, mask};
  XISelectEvents(d, root, &events, 1);

  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  utility_ = XCreateWindow(d, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask,
                           &attributes);
  clipboard_ = std::make_unique<Clipboard>(*connection_, loop_, utility_);
  xdnd_ = std::make_unique<XdndSource>(*connection_, loop_, utility_, [this] { return ourTopLevels(); });

  probe_ = XCreateWindow(d, root, -10, -10, 100, 100, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask,
                         &attributes);
  requestExpectedDecoration();

  screens_ = readScreens(*connection_, base::Size{rootWidth_, rootHeight_});
  refreshFrontApplication();
  refreshDesktop();

  base::WeakPtr<X11WindowSystem> alive = weak_.weak();
  watch_ = loop_.watch(ConnectionNumber(d), base::IO::read, [this, alive](base::IO) {
    if (alive) dispatchPending();
  });
  // Any call that waits for a reply (a query, a property read, XSync) reads
  // the events that arrive before the reply into Xlib's queue, where the
  // descriptor no longer shows them. Xlib calls this after every request, so
  // whichever part of the backend made the call, what it queued is delivered
  // on the next turn instead of waiting for the next event to arrive.
  afterRequestByDisplay()[d] = [this] { drainSoon(); };
  XSetAfterFunction(d, &afterRequest);
  XSync(d, False);
  drainSoon();
  return base::success();
}

base::Rect X11WindowSystem::toModel(double x, double y, double width, double height) const {
  return flipped(base::Rect{x, y, width, height}, rootHeight_);
}

base::Rect X11WindowSystem::toRoot(const base::Rect& model) const { return flipped(model, rootHeight_); }

base::Rect X11WindowSystem::desktopFrame() { return base::Rect{0, 0, rootWidth_, rootHeight_}; }

std::unique_ptr<Window> X11WindowSystem::createWindow(const WindowOptions& options) {
  return std::make_unique<X11Window>(*this, options);
}

void X11WindowSystem::flush() {
  XFlush(connection_->display());
  // Writing can read: while a large request (a window's pixels) waits for
  // the socket, the events that arrive meanwhile are read into Xlib's queue,
  // where the descriptor no longer shows them. Unless they are delivered on
  // the next turn, an event that came then (the release of a click) waits
  // until some later event wakes the loop, or for good.
  drainSoon();
}

void X11WindowSystem::drainSoon() {
  // Replies read by a round trip can leave events in Xlib's queue, where the
  // descriptor no longer shows them: deliver those on the next turn.
  // On a timer rather than posted: behind a flood of posted tasks (a
  // browser's events) a posted drain would wait for all of them, and with it
  // every queued click and exposure; a timer fires after each turn's share
  // of the posted tasks.
  if (drainTimer_.active() || XQLength(connection_->display()) == 0) return;
  drainTimer_ = loop_.schedule(0, [this] { dispatchPending(); });
}

void X11WindowSystem::dispatchPending() {
  Display* d = connection_->display();
  // Bounded: a burst is delivered in slices, so one turn never starves the loop.
  for (int handled = 0; handled < 10000 && XPending(d) > 0; ++handled) {
    XEvent event;
    XNextEvent(d, &event);
    handle(event);
  }
  stacking_->settle();
  XFlush(d);
  if (othersChanged_) {
    othersChanged_ = false;
    othersRestacked.emit();
  }
  drainSoon();
}

void X11WindowSystem::noteTime(unsigned long time) {
  if (time != CurrentTime) lastTime_ = time;
}

X11Window* X11WindowSystem::ours(unsigned long xid) const {
  auto it = windows_.find(xid);
  return it == windows_.end() ? nullptr : it->second;
}

void X11WindowSystem::handle(XEvent& event) {
  clients_->handle(event);
  Display* d = connection_->display();
  const Atoms& atoms = connection_->atoms();
  if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
    input_->handleDeviceEvent(event);
    return;
  }
  if (event.type == randrEvent_ + RRScreenChangeNotify) {
    XRRUpdateConfiguration(&event);
    auto* change = reinterpret_cast<XRRScreenChangeNotifyEvent*>(&event);
    rootWidth_ = change->width;
    rootHeight_ = change->height;
    refreshScreens();
    return;
  }
  if (event.type == randrEvent_ + RRNotify) {
    refreshScreens();
    return;
  }
  if (event.type == fixesEvent_ + XFixesSelectionNotify) {
    const auto* notify = reinterpret_cast<XFixesSelectionNotifyEvent*>(&event);
    // A new owner, or the old one gone (its window destroyed, its client closed).
    if (notify->selection == compositorSelection_) setCompositing(notify->owner != None);
    return;
  }
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      noteTime(event.xkey.time);
      if (event.xkey.window != connection_->root()) {
        input_->handleKey(event);
      } else if (event.type == KeyPress) {
        hotKeys_->pressed(event.xkey.keycode, event.xkey.state);
      }
      break;
    case VisibilityNotify:
      if (X11Window* window = ours(event.xvisibility.window)) window->visibility(event.xvisibility.state);
      break;
    case Expose:
      if (X11Window* window = ours(event.xexpose.window)) {
        window->exposed(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
      }
      break;
    case ConfigureNotify:
      if (X11Window* window = ours(event.xconfigure.window); window && event.xconfigure.event == event.xconfigure.window) {
        bool root = window->overrideRedirect() || event.xconfigure.send_event;
        window->configured(event.xconfigure.x, event.xconfigure.y, event.xconfigure.width,
                           event.xconfigure.height, root);
      }
      if (event.xconfigure.event == connection_->root()) {
        stacking_->changed();
        if (!ours(event.xconfigure.window)) othersChanged_ = true;
      }
      break;
    case MapNotify:
      if (X11Window* window = ours(event.xmap.window); window && event.xmap.event == event.xmap.window) {
        window->mapped();
      }
      if (event.xmap.event == connection_->root()) {
        stacking_->changed();
        if (!ours(event.xmap.window)) othersChanged_ = true;
      }
      break;
    case UnmapNotify:
    case DestroyNotify:
      if (event.xany.window == connection_->root() || event.xmap.event == connection_->root()) {
        stacking_->changed();
      }
      break;
    case FocusIn:
    case FocusOut:
      if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) updateFocus();
      break;
    case PropertyNotify:
      noteTime(event.xproperty.time);
      if (event.xproperty.window == connection_->root()) {
        handleRootProperty(event.xproperty.atom);
      } else if (event.xproperty.window == probe_) {
        if (event.xproperty.atom == atoms._NET_FRAME_EXTENTS) readExpectedDecoration();
      } else if (X11Window* window = ours(event.xproperty.window);
                 window && event.xproperty.atom == atoms.WM_STATE && !window->overrideRedirect()) {
        // The window manager iconified our window: the application decides
        // what minimising means, so ask it and show the window again.
        auto state = connection_->cardinals(window->xid_, atoms.WM_STATE, atoms.WM_STATE);
        if (!state.empty() && state[0] == IconicState && window->visible_) {
          XMapWindow(d, window->xid_);
          window->minimizeRequested.emit();
        }
      }
      break;
    case ClientMessage:
      if (X11Window* window = ours(event.xclient.window)) {
        if (event.xclient.message_type == atoms.WM_PROTOCOLS &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms.WM_DELETE_WINDOW) {
          window->closeRequested.emit();
        }
        // A request to iconify one of our windows (WM_CHANGE_STATE) is the
        // window manager's to carry out: it arrives here only as a copy of
        // what was sent to the root, and the iconification is noticed by
        // its WM_STATE.
      } else if (event.xclient.window == utility_) {
        xdnd_->handleClientMessage(event);
      }
      break;
    case SelectionRequest:
      noteTime(event.xselectionrequest.time);
      if (!xdnd_->handleSelectionRequest(event)) clipboard_->handleSelectionRequest(event);
      break;
    case SelectionClear:
      clipboard_->handleSelectionClear(event);
      break;
    case SelectionNotify:
      clipboard_->handleSelectionNotify(event);
      break;
    default:
      break;
  }
}

void X11WindowSystem::setCompositing(bool compositing) {
  if (compositing == compositing_) return;
  compositing_ = compositing;
  for (auto& [xid, window] : windows_) window->compositingChanged();
  flush();
}

void X11WindowSystem::windowCreated(X11Window& window) {
  windows_[window.xid_] = &window;
  clients_->created(window.xid_);
  presses_[window.xid_] = window.input.connect([this, &window](const InputEvent& event) {
    const auto* pointer = std::get_if<PointerEvent>(&event);
    if (pointer && pointer->kind == PointerEvent::Kind::down) stacking_->pressed(window);
  });
}

void X11WindowSystem::windowGone(X11Window& window) {
  keyboardReleased(window);
  windows_.erase(window.xid_);
  presses_.erase(window.xid_);
  stacking_->forget(window.xid_);
  if (focused_ == window.xid_) focused_ = 0;
}

void X11WindowSystem::windowOrderedFront(X11Window& window) { stacking_->forget(window.xid_); }

void X11WindowSystem::windowOrderedOut(X11Window& window) {
  stacking_->forget(window.xid_);
  if (focused_ == window.xid_) updateFocus();
}

// --- Popups that hold the keyboard ---

void X11WindowSystem::keyboardTaken(X11Window& window) {
  std::erase(keyboardTakers_, window.xid_);
  keyboardTakers_.push_back(window.xid_);
  grabKeyboard(0);
}

void X11WindowSystem::keyboardReleased(X11Window& window) {
  if (std::erase(keyboardTakers_, window.xid_) == 0) return;
  if (keyboardTakers_.empty()) {
    grabRetry_ = {};
    // The focus never moved: the keys go back where they went before.
    XUngrabKeyboard(connection_->display(), CurrentTime);
    flush();
    return;
  }
  grabKeyboard(0);
}

void X11WindowSystem::grabKeyboard(int attempt) {
  // Tried for about a second: a window manager or another client may hold
  // the keyboard while it handles a key of its own.
  constexpr int attempts = 20;
  constexpr double pause = 0.05;
  grabRetry_ = {};
  if (keyboardTakers_.empty()) return;
  const int status = XGrabKeyboard(connection_->display(), keyboardTakers_.back(), False, GrabModeAsync,
                                   GrabModeAsync, CurrentTime);
  if (status == GrabSuccess || attempt + 1 >= attempts) return;
  grabRetry_ = loop_.schedule(pause, [this, attempt] { grabKeyboard(attempt + 1); });
}

void X11WindowSystem::updateFocus() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(connection_->display(), &focus, &revert);
  unsigned long now = ours(focus) ? focus : 0;
  if (now == focused_) return;
  input_->keyboardLeft();  // releases went elsewhere while another window had the keyboard
  unsigned long old = std::exchange(focused_, now);
  if (X11Window* window = ours(old)) window->keyChanged.emit(false);
  if (X11Window* window = ours(now)) window->keyChanged.emit(true);
}

// --- The expected decoration ---

void X11WindowSystem::requestExpectedDecoration() {
  Connection& c = *connection_;
  Display* d = c.display();
  Atom type = c.atoms()._NET_WM_WINDOW_TYPE_NORMAL;
  XChangeProperty(d, probe_, c.atoms()._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe_;
  request.xclient.message_type = c.atoms()._NET_REQUEST_FRAME_EXTENTS;
  request.xclient.format = 32;
  XSendEvent(d, c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(d);
}

void X11WindowSystem::readExpectedDecoration() {
  auto extents = connection_->cardinals(probe_, connection_->atoms()._NET_FRAME_EXTENTS);
  if (extents.size() < 4) return;
  auto value = [&](std::size_t i) { return static_cast<double>(std::clamp(extents[i], 0L, 1000L)); };
  expectedDecoration_ = FrameExtents{.left = value(0), .right = value(1), .top = value(2), .bottom = value(3)};
}

// --- Screens ---

void X11WindowSystem::refreshScreens() {
  auto now = readScreens(*connection_, base::Size{rootWidth_, rootHeight_});
  if (now == screens_) return;
  screens_ = std::move(now);
  screensChanged.emit();
}

void X11WindowSystem::handleRootProperty(unsigned long atom) {
  const Atoms& atoms = connection_->atoms();
  if (atom == atoms._NET_ACTIVE_WINDOW) {
    refreshFrontApplication();
    othersChanged_ = true;
  }
  if (atom == atoms._NET_WORKAREA || atom == atoms._NET_CURRENT_DESKTOP || atom == atoms._NET_CLIENT_LIST) {
    refreshScreens();
  }
  if (atom == atoms._NET_CURRENT_DESKTOP) refreshDesktop();
  if (atom == atoms._NET_CLIENT_LIST_STACKING) {
    clients_->clientListChanged();
    stacking_->changed();
    othersChanged_ = true;
  }
}

// --- Front application and window list ---

std::optional<Application> X11WindowSystem::applicationOf(unsigned long xid) {
  if (ours(xid)) return Application{pid_, std::string(identity::quorvel)};
  WindowInfo info = clients_->known(xid).value_or(WindowInfo{});
  if (info.id == 0) info = clientInfo(*connection_, xid, rootHeight_);
  if (info.pid == 0 && info.application.empty()) return std::nullopt;
  return Application{info.pid, info.application};
}

// Kept from the root's _NET_ACTIVE_WINDOW as it changes: asking costs no
// round trip to the server.
std::optional<Application> X11WindowSystem::frontApplication() { return front_; }

void X11WindowSystem::refreshDesktop() {
  auto current = connection_->cardinals(connection_->root(), connection_->atoms()._NET_CURRENT_DESKTOP);
  std::optional<long> now;
  if (!current.empty()) now = current[0];
  if (now == desktop_) return;
  desktop_ = now;
  desktopChanged.emit();
}

void X11WindowSystem::refreshFrontApplication() {
  auto active = connection_->window(connection_->root(), connection_->atoms()._NET_ACTIVE_WINDOW);
  std::optional<WindowId> activeNow;
  if (active && *active != 0) activeNow = *active;
  std::optional<Application> now = activeNow ? applicationOf(*activeNow) : std::nullopt;
  const bool activeChanged = activeNow != active_;
  active_ = activeNow;
  if (now != front_) {
    front_ = now;
    frontApplicationChanged.emit();
  }
  if (activeChanged) activeWindowChanged.emit();
}

WindowInfo X11WindowSystem::describe(X11Window& window) const {
  return WindowInfo{.id = window.xid_,
                    .pid = pid_,
                    .application = std::string(identity::quorvel),
                    .frame = window.frame(),
                    .layer = window.options_.level == WindowLevel::floating ? layer::above : layer::normal,
                    .onScreen = window.isVisible(),
                    .ours = true};
}

// Kept from the server's events (see X11Clients): no round trip.
std::vector<WindowInfo> X11WindowSystem::windowList() { return clients_->list(); }

// --- Stacking ---

base::Status X11WindowSystem::orderAbove(Window& panel, WindowId other) {
  X11Window* window = ours(panel.id());
  if (!window) return base::Status::failure("the panel is not one of this window system's");
  // Only a window outside the window manager's control stands exactly where
  // it is put. Measured under openbox 3.6 with a page, a cover in front of it
  // and a third window, 20 trials per route (the window starting behind both
  // or in front of both), reading the order back over the frames
  // (XQueryTree): a managed window sent _NET_RESTACK_WINDOW (source 2,
  // detail Above, sibling the page's client window or its frame) was raised
  // above the cover every time, never placed between them; a configure
  // request with the page as sibling did the same; sent with source 1 it was
  // left where it was; asked for below the cover it went to the very bottom
  // when it started in front. An override-redirect window restacked on the
  // page's frame (Stacking) stood right above it in every trial.
  // So panels take that route, and managed windows are refused.
  if (!window->overrideRedirect()) {
    return base::Status::failure("only a panel or popup can be kept above another application's window");
  }
  if (!window->isVisible()) return base::Status::failure("the panel is not on screen");
  base::Status done = stacking_->orderAbove(*window, other);
  drainSoon();
  return done;
}

// --- Pointer, hot keys, beep ---

// A query's round trip may read in the very press or release it reports:
// that event is delivered on the next turn, not when the next one comes.
base::Point X11WindowSystem::pointerLocation() {
  base::Point location = input_->pointerLocation();
  drainSoon();
  return location;
}

MouseButtons X11WindowSystem::pressedButtons() {
  MouseButtons buttons = input_->pressedButtons();
  drainSoon();
  return buttons;
}

base::Result<base::Subscription> X11WindowSystem::registerHotKey(const KeyChord& chord, std::function<void()> action) {
  auto added = hotKeys_->add(chord, std::move(action));
  drainSoon();
  return added;
}

std::vector<base::Result<base::Subscription>> X11WindowSystem::registerHotKeys(std::vector<HotKeyRequest> requests) {
  std::vector<HotKeys::Request> grabs;
  grabs.reserve(requests.size());
  for (HotKeyRequest& request : requests) grabs.push_back(HotKeys::Request{request.chord, std::move(request.action)});
  auto added = hotKeys_->addAll(std::move(grabs));
  drainSoon();
  return added;
}

void X11WindowSystem::beep() {
  XBell(connection_->display(), 0);
  XFlush(connection_->display());
}

// --- Drags out to other programs ---

// The application's handle on the drag; it outlives nothing it points to.
class X11WindowSystem::Offer final : public OutwardDrag {
 public:
  Offer(X11WindowSystem& system, std::uint64_t drag) : system_(system), alive_(system.weak_.weak()), drag_(drag) {}
  ~Offer() override {
    if (alive_) system_.xdnd_->cancel(drag_);
  }
  void move(base::Point screen) override {
    if (!alive_) return;
    base::Point root = system_.rootPoint(screen);
    system_.xdnd_->move(drag_, static_cast<int>(root.x), static_cast<int>(root.y), system_.lastTime_);
    system_.flush();
  }
  void leave() override {
    if (!alive_) return;
    system_.xdnd_->leave(drag_);
    system_.flush();
  }
  bool drop(base::Point screen) override {
    if (!alive_) return false;
    base::Point root = system_.rootPoint(screen);
    bool taken = system_.xdnd_->drop(drag_, static_cast<int>(root.x), static_cast<int>(root.y), system_.lastTime_);
    system_.flush();
    system_.drainSoon();  // waiting for the answer may have queued other events
    return taken;
  }

 private:
  X11WindowSystem& system_;
  base::WeakPtr<X11WindowSystem> alive_;
  std::uint64_t drag_;
};

std::unique_ptr<OutwardDrag> X11WindowSystem::beginOutwardDrag(Window&, DragOffer offer) {
  std::uint64_t drag = xdnd_->begin(offer.files, lastTime_);
  flush();
  return std::make_unique<Offer>(*this, drag);
}

base::Point X11WindowSystem::rootPoint(base::Point model) const {
  base::Point root = flipped(model, rootHeight_);
  return base::Point{std::floor(root.x), std::floor(root.y)};
}

std::set<unsigned long> X11WindowSystem::ourTopLevels() {
  std::set<unsigned long> tops;
  for (const auto& [xid, window] : windows_) {
    if (!window->isVisible()) continue;
    if (window->overrideRedirect()) {
      tops.insert(xid);
    } else if (auto top = connection_->topLevel(xid)) {
      tops.insert(*top);  // the window manager's frame
    }
  }
  return tops;
}

// --- Clipboard ---

void X11WindowSystem::setClipboardText(const std::string& text) {
  clipboard_->setText(text, lastTime_);
  drainSoon();
}

void X11WindowSystem::readClipboardText(std::function<void(std::optional<std::string>)> done) {
  clipboard_->readText(std::move(done), lastTime_);
  drainSoon();
}

}  // namespace platform::x11
