#include "Platform/X11/X11WindowSystem.hpp"

#include "Platform/X11/Xlib.hpp"
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/Log.hpp"
#include "Platform/ApplicationIdentity.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/Struts.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Keys.hpp"
#include "Platform/X11/X11Window.hpp"
#include "Platform/X11/XdndSource.hpp"

namespace platform::x11 {

namespace {

// How long another program may take to hand over the clipboard.
constexpr double clipboardWait = 1.0;
// Two presses of one button within this time and distance make a double click.
constexpr unsigned long doubleClickMilliseconds = 400;
constexpr double doubleClickDistance = 4;

MouseButton buttonOf(int detail) {
  switch (detail) {
    case 1: return MouseButton::left;
    case 2: return MouseButton::middle;
    case 3: return MouseButton::right;
    case 8: return MouseButton::back;
    case 9: return MouseButton::forward;
    default: return MouseButton::none;
  }
}

MouseButtons buttonsOf(const XIButtonState& state) {
  MouseButtons buttons;
  for (int b = 1; b < state.mask_len * 8 && b <= 9; ++b) {
    if (XIMaskIsSet(state.mask, b)) buttons = buttons.with(buttonOf(b));
  }
  return buttons;
}

MouseButtons buttonsOfCoreMask(unsigned int mask) {
  MouseButtons buttons;
  if (mask & Button1Mask) buttons = buttons.with(MouseButton::left);
  if (mask & Button2Mask) buttons = buttons.with(MouseButton::middle);
  if (mask & Button3Mask) buttons = buttons.with(MouseButton::right);
  return buttons;
}

std::string latin1FromUtf8(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    unsigned long codepoint = 0;
    std::size_t length = 1;
    if (c < 0x80) {
      codepoint = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      codepoint = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      length = 2;
    } else {
      length = (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
      codepoint = '?';
    }
    out += codepoint <= 0xFF ? static_cast<char>(codepoint) : '?';
    i += length;
  }
  return out;
}

std::string utf8FromLatin1(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

struct X11WindowSystem::HotKey {
  KeyChord chord;
  int keycode = 0;
  unsigned int mask = 0;
  std::function<void()> action;
};

base::Result<std::unique_ptr<X11WindowSystem>> X11WindowSystem::open(base::RunLoop& loop, const char* display) {
  auto connection = Connection::open(display);
  if (!connection) return connection.error();
  std::unique_ptr<X11WindowSystem> system(new X11WindowSystem(loop, std::move(connection).value()));
  if (auto started = system->start(); !started) return started.error();
  return system;
}

X11WindowSystem::X11WindowSystem(base::RunLoop& loop, std::unique_ptr<Connection> connection)
    : loop_(loop), connection_(std::move(connection)), pid_(static_cast<int>(::getpid())) {}

X11WindowSystem::~X11WindowSystem() {
  *alive_ = false;
  watch_.cancel();
  Display* d = connection_->display();
  for (const auto& key : hotKeys_) {
    for (unsigned int extra : {0u, static_cast<unsigned>(LockMask), numLockMask_, LockMask | numLockMask_}) {
      XUngrabKey(d, key->keycode, key->mask | extra, connection_->root());
    }
  }
  for (auto& [xid, window] : windows_) window->system_ = nullptr;
  if (utility_) XDestroyWindow(d, utility_);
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

  // Key repeat sends presses only, so a held key reads as repeated presses.
  XkbSetDetectableAutoRepeat(d, True, nullptr);

  // Which modifier Num Lock is (usually Mod2).
  if (XModifierKeymap* map = XGetModifierMapping(d)) {
    KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
    for (int m = 0; m < 8; ++m) {
      for (int k = 0; k < map->max_keypermod; ++k) {
        if (numLock != 0 && map->modifiermap[m * map->max_keypermod + k] == numLock) numLockMask_ = 1u << m;
      }
    }
    XFreeModifiermap(map);
  }

  XWindowAttributes rootAttributes{};
  XGetWindowAttributes(d, root, &rootAttributes);
  rootWidth_ = rootAttributes.width;
  rootHeight_ = rootAttributes.height;
  XSelectInput(d, root, rootAttributes.your_event_mask | PropertyChangeMask | SubstructureNotifyMask);
  XRRSelectInput(d, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mask, XI_DeviceChanged);
  XIEventMask events{XIAllDevices, sizeof mask, mask};
  XISelectEvents(d, root, &events, 1);

  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  utility_ = XCreateWindow(d, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask,
                           &attributes);
  xdnd_ = std::make_unique<XdndSource>(*connection_, loop_, utility_, [this] { return ourTopLevels(); });

  screens_ = readScreens();
  front_ = frontApplication();

  std::weak_ptr<bool> alive = alive_;
  watch_ = loop_.watch(ConnectionNumber(d), base::IO::read, [this, alive](base::IO) {
    if (!alive.expired()) dispatchPending();
  });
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

void X11WindowSystem::flush() { XFlush(connection_->display()); }

void X11WindowSystem::drainSoon() {
  // Replies read by a round trip can leave events in Xlib's queue, where the
  // descriptor no longer shows them: deliver those on the next turn.
  if (drainPosted_ || XQLength(connection_->display()) == 0) return;
  drainPosted_ = true;
  std::weak_ptr<bool> alive = alive_;
  loop_.post([this, alive] {
    if (alive.expired()) return;
    drainPosted_ = false;
    dispatchPending();
  });
}

void X11WindowSystem::dispatchPending() {
  Display* d = connection_->display();
  // Bounded: a burst is delivered in slices, so one turn never starves the loop.
  for (int handled = 0; handled < 10000 && XPending(d) > 0; ++handled) {
    XEvent event;
    XNextEvent(d, &event);
    handle(event);
  }
  if (stackingCheckPosted_) {
    stackingCheckPosted_ = false;
    keepStacking();
  }
  XFlush(d);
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
  Display* d = connection_->display();
  const Atoms& atoms = connection_->atoms();
  if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
    handleInput(event);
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
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      noteTime(event.xkey.time);
      handleKey(event);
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
      if (event.xconfigure.event == connection_->root()) stackingCheckPosted_ = true;
      break;
    case MapNotify:
      if (X11Window* window = ours(event.xmap.window); window && event.xmap.event == event.xmap.window) {
        window->mapped();
      }
      if (event.xmap.event == connection_->root()) stackingCheckPosted_ = true;
      break;
    case UnmapNotify:
    case DestroyNotify:
      if (event.xany.window == connection_->root() || event.xmap.event == connection_->root()) {
        stackingCheckPosted_ = true;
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
      if (!xdnd_->handleSelectionRequest(event)) handleSelectionRequest(event);
      break;
    case SelectionClear:
      if (event.xselectionclear.selection == atoms.CLIPBOARD) clipboard_.reset();
      break;
    case SelectionNotify:
      handleSelectionNotify(event);
      break;
    default:
      break;
  }
}

void X11WindowSystem::handleInput(XEvent& event) {
  Display* d = connection_->display();
  if (!XGetEventData(d, &event.xcookie)) return;
  struct Release {
    Display* d;
    XGenericEventCookie* cookie;
    ~Release() { XFreeEventData(d, cookie); }
  } release{d, &event.xcookie};

  int type = event.xcookie.evtype;
  if (type == XI_DeviceChanged) {
    auto* changed = static_cast<XIDeviceChangedEvent*>(event.xcookie.data);
    scrollAxes_.forget(changed->sourceid);
    return;
  }
  if (type == XI_Enter || type == XI_Leave) {
    auto* crossing = static_cast<XIEnterEvent*>(event.xcookie.data);
    noteTime(crossing->time);
    X11Window* window = ours(crossing->event);
    if (!window) return;
    scrollAxes_.restart();  // the axes kept counting while the pointer was away
    PointerEvent pointer{.kind = type == XI_Enter ? PointerEvent::Kind::enter : PointerEvent::Kind::leave,
                         .location = {crossing->event_x, crossing->event_y},
                         .screenLocation = flipped(base::Point{crossing->root_x, crossing->root_y}, rootHeight_),
                         .buttons = buttonsOf(crossing->buttons),
                         .modifiers = modifiersFrom(static_cast<unsigned>(crossing->mods.effective))};
    window->input.emit(pointer);
    return;
  }
  if (type != XI_ButtonPress && type != XI_ButtonRelease && type != XI_Motion) return;
  auto* device = static_cast<XIDeviceEvent*>(event.xcookie.data);
  noteTime(device->time);
  X11Window* window = ours(device->event);
  if (!window) return;
  base::Point location{device->event_x, device->event_y};
  base::Point screen = flipped(base::Point{device->root_x, device->root_y}, rootHeight_);
  Modifiers modifiers = modifiersFrom(static_cast<unsigned>(device->mods.effective));
  MouseButtons held = buttonsOf(device->buttons);

  if (type == XI_Motion) {
    // Smooth scrolling: the scroll valuators that moved since the last event.
    if (!scrollAxes_.knows(device->sourceid)) {
      std::vector<ScrollAxes::Axis> axes;
      int count = 0;
      if (XIDeviceInfo* info = XIQueryDevice(d, device->sourceid, &count)) {
        for (int i = 0; i < info->num_classes; ++i) {
          if (info->classes[i]->type != XIScrollClass) continue;
          auto* scroll = reinterpret_cast<XIScrollClassInfo*>(info->classes[i]);
          axes.push_back({scroll->number, scroll->scroll_type == XIScrollTypeHorizontal, scroll->increment});
        }
        XIFreeDeviceInfo(info);
      }
      scrollAxes_.describe(device->sourceid, axes);
    }
    std::vector<std::pair<int, double>> positions;
    const double* value = device->valuators.values;
    for (int n = 0; n < device->valuators.mask_len * 8; ++n) {
      if (XIMaskIsSet(device->valuators.mask, n)) positions.emplace_back(n, *value++);
    }
    auto movement = scrollAxes_.moved(device->sourceid, positions);
    if (movement.any()) {
      window->scrolled(ScrollEvent{.location = location, .screenLocation = screen, .dx = movement.dx,
                                   .dy = movement.dy, .precise = true, .modifiers = modifiers});
      return;
    }
    window->input.emit(PointerEvent{.kind = PointerEvent::Kind::move, .location = location,
                                    .screenLocation = screen, .buttons = held, .modifiers = modifiers});
    return;
  }

  int detail = device->detail;
  if (detail >= 4 && detail <= 7) {
    // Wheel clicks. A device with scroll valuators also sends them, marked
    // as emulated: those were already delivered as smooth scrolling.
    if (type != XI_ButtonPress || (device->flags & XIPointerEmulated)) return;
    ScrollEvent scroll{.location = location, .screenLocation = screen, .modifiers = modifiers};
    if (detail == 4) scroll.dy = 1;
    if (detail == 5) scroll.dy = -1;
    if (detail == 6) scroll.dx = 1;
    if (detail == 7) scroll.dx = -1;
    window->scrolled(scroll);
    return;
  }
  PointerEvent pointer{.kind = type == XI_ButtonPress ? PointerEvent::Kind::down : PointerEvent::Kind::up,
                       .location = location,
                       .screenLocation = screen,
                       .button = buttonOf(detail),
                       .buttons = held,
                       .modifiers = modifiers};
  if (type == XI_ButtonPress) {
    held = held.with(pointer.button);
    bool again = lastClick_.button == detail && device->time - lastClick_.time <= doubleClickMilliseconds &&
                 std::abs(lastClick_.location.x - screen.x) <= doubleClickDistance &&
                 std::abs(lastClick_.location.y - screen.y) <= doubleClickDistance;
    lastClick_ = Click{device->time, detail, screen, again ? lastClick_.count + 1 : 1};
    pointer.buttons = held;
    // A click into a panel that is not key makes it key, and still reaches it.
    if (pointer.button == MouseButton::left && !window->isKey()) window->makeKey();
  } else {
    pointer.buttons = MouseButtons{};
    for (auto b : {MouseButton::left, MouseButton::middle, MouseButton::right, MouseButton::back, MouseButton::forward}) {
      if (held.contains(b) && b != pointer.button) pointer.buttons = pointer.buttons.with(b);
    }
  }
  pointer.clickCount = lastClick_.button == detail ? lastClick_.count : 1;
  window->input.emit(pointer);
}

void X11WindowSystem::handleKey(XEvent& event) {
  XKeyEvent& key = event.xkey;
  if (key.window == connection_->root()) {
    if (event.type != KeyPress) return;
    unsigned int relevant = key.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    for (const auto& hotKey : hotKeys_) {
      if (hotKey->keycode == static_cast<int>(key.keycode) && hotKey->mask == relevant) {
        auto keep = hotKey;  // the action may release its own registration
        keep->action();
        return;
      }
    }
    return;
  }
  X11Window* window = ours(key.window);
  if (!window) return;
  char buffer[32];
  KeySym keysym = NoSymbol;
  XLookupString(&key, buffer, sizeof buffer, &keysym, nullptr);
  bool repeat = false;
  if (event.type == KeyPress) {
    repeat = !keysDown_.insert(key.keycode).second;
  } else {
    keysDown_.erase(key.keycode);
  }
  KeyEvent keyEvent{.kind = event.type == KeyPress ? KeyEvent::Kind::down : KeyEvent::Kind::up,
                    .key = keyFor(keysym),
                    .modifiers = modifiersFrom(key.state),
                    .repeat = repeat};
  bool commandHeld = (key.state & (ControlMask | Mod1Mask | Mod4Mask)) != 0;
  if (event.type == KeyPress && !commandHeld) keyEvent.text = textFor(keysym);
  window->input.emit(keyEvent);
}

void X11WindowSystem::windowCreated(X11Window& window) { windows_[window.xid_] = &window; }

void X11WindowSystem::windowGone(X11Window& window) {
  windows_.erase(window.xid_);
  keptAbove_.erase(window.xid_);
  if (focused_ == window.xid_) focused_ = 0;
}

void X11WindowSystem::windowOrderedFront(X11Window& window) { keptAbove_.erase(window.xid_); }

void X11WindowSystem::windowOrderedOut(X11Window& window) {
  keptAbove_.erase(window.xid_);
  if (focused_ == window.xid_) updateFocus();
}

void X11WindowSystem::updateFocus() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(connection_->display(), &focus, &revert);
  unsigned long now = ours(focus) ? focus : 0;
  if (now == focused_) return;
  keysDown_.clear();  // releases went elsewhere while another window had the keyboard
  unsigned long old = std::exchange(focused_, now);
  if (X11Window* window = ours(old)) window->keyChanged.emit(false);
  if (X11Window* window = ours(now)) window->keyChanged.emit(true);
}

// --- Screens ---

std::vector<Screen> X11WindowSystem::readScreens() {
  Display* d = connection_->display();
  const Atoms& atoms = connection_->atoms();
  base::Size desktop{rootWidth_, rootHeight_};
  std::vector<Strut> struts;
  for (::Window client : connection_->windows(connection_->root(), atoms._NET_CLIENT_LIST)) {
    auto partial = connection_->cardinals(client, atoms._NET_WM_STRUT_PARTIAL);
    if (partial.size() >= 12) {
      auto v = [&](int i) { return static_cast<double>(partial[static_cast<std::size_t>(i)]); };
      struts.push_back(Strut{v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11)});
      continue;
    }
    auto whole = connection_->cardinals(client, atoms._NET_WM_STRUT);
    if (whole.size() >= 4) {
      struts.push_back(Strut::wholeEdges(static_cast<double>(whole[0]), static_cast<double>(whole[1]),
                                         static_cast<double>(whole[2]), static_cast<double>(whole[3]), desktop));
    }
  }

  std::vector<Screen> screens;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(d, connection_->root(), True, &count);
  std::vector<std::pair<bool, base::Rect>> found;
  for (int i = 0; i < count; ++i) {
    found.emplace_back(monitors[i].primary != 0,
                       base::Rect{static_cast<double>(monitors[i].x), static_cast<double>(monitors[i].y),
                                  static_cast<double>(monitors[i].width), static_cast<double>(monitors[i].height)});
  }
  if (monitors) XRRFreeMonitors(monitors);
  if (found.empty()) found.emplace_back(true, base::Rect{0, 0, rootWidth_, rootHeight_});
  // The primary monitor is the main screen; the rest keep the server's order.
  std::stable_partition(found.begin(), found.end(), [](const auto& m) { return m.first; });
  std::uint32_t id = 1;
  for (const auto& [primary, rect] : found) {
    base::Rect visible = visibleArea(rect, struts, desktop);
    screens.push_back(Screen{.id = id++,
                             .frame = toModel(rect.x(), rect.y(), rect.width(), rect.height()),
                             .visibleFrame = toModel(visible.x(), visible.y(), visible.width(), visible.height())});
  }
  return screens;
}

void X11WindowSystem::refreshScreens() {
  auto now = readScreens();
  if (now == screens_) return;
  screens_ = std::move(now);
  screensChanged.emit();
}

void X11WindowSystem::handleRootProperty(unsigned long atom) {
  const Atoms& atoms = connection_->atoms();
  if (atom == atoms._NET_ACTIVE_WINDOW) refreshFrontApplication();
  if (atom == atoms._NET_WORKAREA || atom == atoms._NET_CLIENT_LIST) refreshScreens();
  if (atom == atoms._NET_CLIENT_LIST_STACKING) stackingCheckPosted_ = true;
}

// --- Front application and window list ---

std::optional<Application> X11WindowSystem::applicationOf(unsigned long xid) {
  if (ours(xid)) return Application{pid_, std::string(identity::quorvel)};
  WindowInfo info = infoOfClient(xid);
  if (info.pid == 0 && info.application.empty()) return std::nullopt;
  return Application{info.pid, info.application};
}

std::optional<Application> X11WindowSystem::frontApplication() {
  auto active = connection_->window(connection_->root(), connection_->atoms()._NET_ACTIVE_WINDOW);
  if (!active || *active == 0) return std::nullopt;
  return applicationOf(*active);
}

void X11WindowSystem::refreshFrontApplication() {
  auto now = frontApplication();
  if (now == front_) return;
  front_ = now;
  frontApplicationChanged.emit();
}

WindowInfo X11WindowSystem::infoOfClient(unsigned long client) {
  Display* d = connection_->display();
  const Atoms& atoms = connection_->atoms();
  WindowInfo info{.id = client};
  auto pid = connection_->cardinals(client, atoms._NET_WM_PID);
  if (!pid.empty()) info.pid = static_cast<int>(pid[0]);
  {
    XClassHint hint{};
    ErrorTrap trap(d);
    if (XGetClassHint(d, client, &hint)) {
      info.application = applicationIdentity(hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "")
                             .value_or("");
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
  }
  XWindowAttributes attributes{};
  ::Window child = 0;
  int x = 0, y = 0;
  {
    ErrorTrap trap(d);
    bool ok = XGetWindowAttributes(d, client, &attributes) &&
              XTranslateCoordinates(d, client, connection_->root(), 0, 0, &x, &y, &child);
    if (trap.finish() != 0 || !ok) {
      info.onScreen = false;
      return info;
    }
  }
  auto extents = connection_->cardinals(client, atoms._NET_FRAME_EXTENTS);
  double left = 0, right = 0, top = 0, bottom = 0;
  if (extents.size() >= 4) {
    left = static_cast<double>(extents[0]);
    right = static_cast<double>(extents[1]);
    top = static_cast<double>(extents[2]);
    bottom = static_cast<double>(extents[3]);
  }
  info.frame = toModel(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
  auto states = connection_->atomList(client, atoms._NET_WM_STATE);
  bool hidden = std::ranges::find(states, atoms._NET_WM_STATE_HIDDEN) != states.end();
  info.onScreen = attributes.map_state == IsViewable && !hidden;
  auto types = connection_->atomList(client, atoms._NET_WM_WINDOW_TYPE);
  if (std::ranges::find(types, atoms._NET_WM_WINDOW_TYPE_DOCK) != types.end()) {
    info.layer = layer::dock;
  } else if (std::ranges::find(types, atoms._NET_WM_WINDOW_TYPE_DESKTOP) != types.end()) {
    info.layer = layer::desktop;
  } else if (std::ranges::find(states, atoms._NET_WM_STATE_ABOVE) != states.end()) {
    info.layer = layer::above;
  }
  return info;
}

namespace {

std::vector<unsigned long> rootChildren(Display* d, ::Window root) {
  ::Window rootReturn = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  std::vector<unsigned long> list;
  if (XQueryTree(d, root, &rootReturn, &parent, &children, &count)) {
    list.assign(children, children + count);  // bottom to top
  }
  if (children) XFree(children);
  return list;
}

}  // namespace

std::vector<WindowInfo> X11WindowSystem::windowList() {
  Display* d = connection_->display();
  auto clients = connection_->windows(connection_->root(), connection_->atoms()._NET_CLIENT_LIST_STACKING);
  std::map<unsigned long, unsigned long> clientOfTopLevel;
  for (::Window client : clients) {
    if (auto top = connection_->topLevel(client)) clientOfTopLevel[*top] = client;
  }
  for (const auto& [xid, window] : windows_) clientOfTopLevel.try_emplace(xid, xid);

  std::vector<WindowInfo> list;
  auto children = rootChildren(d, connection_->root());
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto found = clientOfTopLevel.find(*it);
    if (found == clientOfTopLevel.end()) continue;
    unsigned long client = found->second;
    if (X11Window* window = ours(client)) {
      list.push_back(WindowInfo{.id = client,
                                .pid = pid_,
                                .application = std::string(identity::quorvel),
                                .frame = window->frame(),
                                .layer = window->options_.level == WindowLevel::floating ? layer::above : layer::normal,
                                .onScreen = window->isVisible(),
                                .ours = true});
    } else {
      list.push_back(infoOfClient(client));
    }
  }
  drainSoon();
  return list;
}

// --- Stacking ---

bool X11WindowSystem::standsDirectlyAbove(unsigned long panel, unsigned long otherTopLevel,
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

base::Status X11WindowSystem::restackAbove(X11Window& panel, unsigned long other) {
  Display* d = connection_->display();
  auto top = connection_->topLevel(other);
  if (!top || *top == panel.xid_) return base::Status::failure("no window " + std::to_string(other));
  XWindowChanges changes{};
  changes.sibling = *top;
  changes.stack_mode = Above;
  ErrorTrap trap(d);
  XConfigureWindow(d, panel.xid_, CWSibling | CWStackMode, &changes);
  if (trap.finish() != 0) return base::Status::failure("the window " + std::to_string(other) + " went away");
  return base::success();
}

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
  // page's frame (below, restackAbove) stood right above it in every trial.
  // So panels take that route, and managed windows are refused.
  if (!window->overrideRedirect()) {
    return base::Status::failure("only a panel or popup can be kept above another application's window");
  }
  if (!window->isVisible()) return base::Status::failure("the panel is not on screen");
  keptAbove_.erase(window->xid_);
  if (auto done = restackAbove(*window, other); !done) return done;
  keptAbove_[window->xid_] = other;
  // Read the order back: the request may have been overtaken.
  auto top = connection_->topLevel(other);
  auto children = rootChildren(connection_->display(), connection_->root());
  drainSoon();
  if (!top || !standsDirectlyAbove(window->xid_, *top, children)) {
    keptAbove_.erase(window->xid_);  // a failed order is not kept up either
    return base::Status::failure("the panel did not stay above window " + std::to_string(other));
  }
  return base::success();
}

void X11WindowSystem::keepStacking() {
  if (keptAbove_.empty()) return;
  Display* d = connection_->display();
  auto children = rootChildren(d, connection_->root());
  auto pairs = keptAbove_;  // restacking may end a pairing
  for (const auto& [panelId, other] : pairs) {
    X11Window* panel = ours(panelId);
    if (!panel || !panel->isVisible()) continue;
    auto top = connection_->topLevel(other);
    if (!top) {
      keptAbove_.erase(panelId);  // the window went away; the panel stays where it is
      continue;
    }
    if (standsDirectlyAbove(panelId, *top, children)) continue;
    if (!restackAbove(*panel, other)) keptAbove_.erase(panelId);
    children = rootChildren(d, connection_->root());
  }
}

// --- Pointer, hot keys, beep ---

base::Point X11WindowSystem::pointerLocation() {
  ::Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(connection_->display(), connection_->root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  return flipped(base::Point{static_cast<double>(rootX), static_cast<double>(rootY)}, rootHeight_);
}

MouseButtons X11WindowSystem::pressedButtons() {
  ::Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(connection_->display(), connection_->root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  return buttonsOfCoreMask(mask);
}

base::Result<base::Subscription> X11WindowSystem::registerHotKey(const KeyChord& chord, std::function<void()> action) {
  Display* d = connection_->display();
  if (std::ranges::any_of(hotKeys_, [&](const auto& key) { return key->chord == chord; })) {
    return base::Error{describe(chord) + " is already registered"};
  }
  unsigned long keysym = keysymFor(chord.key);
  int keycode = keysym ? XKeysymToKeycode(d, keysym) : 0;
  if (keycode == 0) return base::Error{"the keyboard has no key for " + describe(chord)};
  unsigned int mask = modifierMask(chord.modifiers);
  std::vector<unsigned int> variants{0, LockMask};
  if (numLockMask_) {
    variants.push_back(numLockMask_);
    variants.push_back(LockMask | numLockMask_);
  }
  ErrorTrap trap(d);
  for (unsigned int extra : variants) {
    XGrabKey(d, keycode, mask | extra, connection_->root(), False, GrabModeAsync, GrabModeAsync);
  }
  if (trap.finish() != 0) {
    ErrorTrap undo(d);
    for (unsigned int extra : variants) XUngrabKey(d, keycode, mask | extra, connection_->root());
    undo.finish();
    drainSoon();
    return base::Error{describe(chord) + " is taken by another application"};
  }
  auto key = std::make_shared<HotKey>(HotKey{chord, keycode, mask, std::move(action)});
  hotKeys_.push_back(key);
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<HotKey> weakKey = key;
  drainSoon();
  return base::Subscription([this, alive, weakKey, variants] {
    auto key = weakKey.lock();
    if (alive.expired() || !key) return;
    Display* d = connection_->display();
    for (unsigned int extra : variants) XUngrabKey(d, key->keycode, key->mask | extra, connection_->root());
    XFlush(d);
    std::erase(hotKeys_, key);
  });
}

void X11WindowSystem::beep() {
  XBell(connection_->display(), 0);
  XFlush(connection_->display());
}

// --- Drags out to other programs ---

// The application's handle on the drag; it outlives nothing it points to.
class X11WindowSystem::Offer final : public OutwardDrag {
 public:
  Offer(X11WindowSystem& system, std::uint64_t drag) : system_(system), alive_(system.alive_), drag_(drag) {}
  ~Offer() override {
    if (!alive_.expired()) system_.xdnd_->cancel(drag_);
  }
  void move(base::Point screen) override {
    if (alive_.expired()) return;
    base::Point root = system_.rootPoint(screen);
    system_.xdnd_->move(drag_, static_cast<int>(root.x), static_cast<int>(root.y), system_.lastTime_);
    system_.flush();
  }
  void leave() override {
    if (alive_.expired()) return;
    system_.xdnd_->leave(drag_);
    system_.flush();
  }
  bool drop(base::Point screen) override {
    if (alive_.expired()) return false;
    base::Point root = system_.rootPoint(screen);
    bool taken = system_.xdnd_->drop(drag_, static_cast<int>(root.x), static_cast<int>(root.y), system_.lastTime_);
    system_.flush();
    system_.drainSoon();  // waiting for the answer may have queued other events
    return taken;
  }

 private:
  X11WindowSystem& system_;
  std::weak_ptr<bool> alive_;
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
  Display* d = connection_->display();
  const Atoms& atoms = connection_->atoms();
  XSetSelectionOwner(d, atoms.CLIPBOARD, utility_, lastTime_ ? lastTime_ : CurrentTime);
  if (XGetSelectionOwner(d, atoms.CLIPBOARD) != utility_) {
    base::logLine("could not take the clipboard");
    clipboard_.reset();
    return;
  }
  clipboard_ = text;
  drainSoon();
}

void X11WindowSystem::handleSelectionRequest(const XEvent& event) {
  const Atoms& atoms = connection_->atoms();
  const XSelectionRequestEvent& request = event.xselectionrequest;
  std::vector<Atom> offered;
  if (request.selection == atoms.CLIPBOARD && clipboard_ && request.owner == utility_) {
    offered = {atoms.TARGETS, atoms.UTF8_STRING, atoms.TEXT_PLAIN_UTF8, atoms.TEXT, XA_STRING};
  }
  connection_->answerSelection(request, offered, [&](Atom target) {
    if (target == XA_STRING) return Connection::SelectionData{XA_STRING, latin1FromUtf8(*clipboard_)};
    return Connection::SelectionData{target == atoms.TEXT_PLAIN_UTF8 ? atoms.TEXT_PLAIN_UTF8 : atoms.UTF8_STRING,
                                     *clipboard_};
  });
}

void X11WindowSystem::readClipboardText(std::function<void(std::optional<std::string>)> done) {
  Display* d = connection_->display();
  const Atoms& atoms = connection_->atoms();
  if (XGetSelectionOwner(d, atoms.CLIPBOARD) == utility_ && clipboard_) {
    std::weak_ptr<bool> alive = alive_;
    loop_.post([alive, done = std::move(done), text = *clipboard_] {
      if (!alive.expired()) done(text);
    });
    return;
  }
  clipboardWaiters_.push_back(std::move(done));
  if (clipboardWaiters_.size() > 1) return;  // a read is under way; this one shares its answer
  clipboardTarget_ = atoms.UTF8_STRING;
  XConvertSelection(d, atoms.CLIPBOARD, atoms.UTF8_STRING, atoms.QV_SELECTION, utility_,
                    lastTime_ ? lastTime_ : CurrentTime);
  XFlush(d);
  std::weak_ptr<bool> alive = alive_;
  clipboardTimeout_ = loop_.schedule(clipboardWait, [this, alive] {
    if (!alive.expired()) finishClipboardRead(std::nullopt);
  });
}

void X11WindowSystem::handleSelectionNotify(const XEvent& event) {
  const Atoms& atoms = connection_->atoms();
  const XSelectionEvent& notice = event.xselection;
  if (notice.selection != atoms.CLIPBOARD || notice.requestor != utility_ || clipboardWaiters_.empty()) return;
  if (notice.property == None) {
    if (clipboardTarget_ == atoms.UTF8_STRING) {
      // An older program may offer Latin-1 text only.
      clipboardTarget_ = XA_STRING;
      XConvertSelection(connection_->display(), atoms.CLIPBOARD, XA_STRING, atoms.QV_SELECTION, utility_,
                        notice.time);
      XFlush(connection_->display());
      return;
    }
    finishClipboardRead(std::nullopt);
    return;
  }
  Atom type = None;
  auto data = connection_->bytes(utility_, notice.property, &type, true);
  if (!data || type == atoms.INCR) {
    finishClipboardRead(std::nullopt);  // large transfers are not taken
    return;
  }
  finishClipboardRead(type == XA_STRING ? utf8FromLatin1(*data) : *data);
}

void X11WindowSystem::finishClipboardRead(std::optional<std::string> text) {
  clipboardTimeout_.cancel();
  clipboardTarget_ = 0;
  auto waiters = std::exchange(clipboardWaiters_, {});
  for (auto& done : waiters) done(text);
}

}  // namespace platform::x11
