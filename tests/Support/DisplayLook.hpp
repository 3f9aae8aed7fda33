#pragma once

// A test's own connection to the X display that the application under test
// shows its windows on: it finds the application's windows by their
// _NET_WM_PID, reads where they stand, reads back what the screen shows
// there, and drives the real pointer with xdotool (through XTEST, as a
// person's mouse would). Every wait is bounded.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/X11/Xlib.hpp"
#include "Support/ChildProcess.hpp"
#include "UI/Bitmap.hpp"

namespace testsupport {

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
};

inline std::ostream& operator<<(std::ostream& out, const WindowGeometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y << (g.viewable ? " viewable" : " unmapped");
}

class DisplayLook {
 public:
  DisplayLook() : display_(XOpenDisplay(nullptr)) { toleratesGoneWindows(); }
  ~DisplayLook() {
    if (display_) XCloseDisplay(display_);
  }
  DisplayLook(const DisplayLook&) = delete;
  DisplayLook& operator=(const DisplayLook&) = delete;

  bool connected() const { return display_ != nullptr; }

  WindowGeometry root() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
    return WindowGeometry{0, 0, attributes.width, attributes.height, true};
  }

  // The viewable windows among the root's children (window manager frames
  // and our override-redirect panels alike) that hold, or are, a window of
  // process `pid`; each as the client window carrying the pid.
  std::vector<Window> shownBy(pid_t pid) const {
    std::vector<Window> found;
    for (Window child : children(DefaultRootWindow(display_))) {
      if (!geometry(child).viewable) continue;
      if (std::optional<Window> client = ownedBy(child, pid, 2)) found.push_back(*client);
    }
    return found;
  }

  // Where the window's own area lies on the root window.
  WindowGeometry geometry(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return WindowGeometry{x, y, attributes.width, attributes.height, attributes.map_state == IsViewable};
  }

  // Where the window stands with the window manager's frame around it (the
  // root's child that holds it); the window's own area when it has none.
  WindowGeometry framed(Window window) const {
    const Window rootWindow = DefaultRootWindow(display_);
    Window at = window;
    for (int depth = 0; depth < 8; ++depth) {
      Window root = 0, parent = 0, *list = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, at, &root, &parent, &list, &count)) return {};
      if (list) XFree(list);
      if (parent == rootWindow || parent == 0) break;
      at = parent;
    }
    return geometry(at);
  }

  // What the screen shows in that rectangle of the root window (clipped to
  // the root), as opaque pixels.
  ui::Bitmap screenshot(int x, int y, int width, int height) const {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return ui::Bitmap(width, height);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        unsigned long pixel = XGetPixel(image, column, row);
        std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(column)) * 4;
        rgba[at + 0] = static_cast<unsigned char>((pixel & image->red_mask) >> shift(image->red_mask));
        rgba[at + 1] = static_cast<unsigned char>((pixel & image->green_mask) >> shift(image->green_mask));
        rgba[at + 2] = static_cast<unsigned char>((pixel & image->blue_mask) >> shift(image->blue_mask));
        rgba[at + 3] = 255;
      }
    }
    XDestroyImage(image);
    return ui::Bitmap::fromRgba(width, height, rgba.data());
  }

  // The window's WM_CLASS instance and class names.
  std::pair<std::string, std::string> windowClass(Window window) const {
    XClassHint hint{};
    std::pair<std::string, std::string> names;
    if (XGetClassHint(display_, window, &hint)) {
      if (hint.res_name) names.first = hint.res_name;
      if (hint.res_class) names.second = hint.res_class;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    return names;
  }

  // The window the window manager has made active (_NET_ACTIVE_WINDOW); 0
  // for none.
  Window activeWindow() const {
    std::vector<unsigned long> active = property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : static_cast<Window>(active[0]);
  }

  // The window's title (_NET_WM_NAME), empty when it has none.
  std::string title(Window window) const {
    Atom atom = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, window, atom, 0, 4096, False, utf8, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return text;
  }

  // The window's WM_WINDOW_ROLE ("browser" for Chromium's ordinary window,
  // "pop-up" for its popups), empty when it has none.
  std::string role(Window window) const {
    XTextProperty text{};
    std::string value;
    if (XGetTextProperty(display_, window, &text, XInternAtom(display_, "WM_WINDOW_ROLE", False)) && text.value) {
      if (text.format == 8) value.assign(reinterpret_cast<const char*>(text.value), text.nitems);
      XFree(text.value);
    }
    return value;
  }

  // Asks the window manager to close `window`, as its close button does
  // (_NET_CLOSE_WINDOW, sent as a pager would on the user's behalf).
  void closeByWindowManager(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display_);
  }

  // The window that has the keyboard (the server's input focus).
  Window inputFocus() const {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display_, &window, &revert);
    return window;
  }

  // Whether another client holds a grab of that key with exactly these
  // modifiers on the root window: our own grab of it is refused then.
  bool keyGrabbedElsewhere(KeySym key, unsigned int modifiers) const {
    refused() = false;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
      refused() = true;
      return 0;
    });
    const Window rootWindow = DefaultRootWindow(display_);
    const KeyCode code = XKeysymToKeycode(display_, key);
    XGrabKey(display_, code, modifiers, rootWindow, False, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
    const bool held = refused();
    if (!held) {
      XUngrabKey(display_, code, modifiers, rootWindow);
      XSync(display_, False);
    }
    XSetErrorHandler(previous);
    return held;
  }

  // The windows the window manager lists (_NET_CLIENT_LIST), oldest first.
  std::vector<Window> managedWindows() const {
    std::vector<Window> windows;
    for (unsigned long value : property(DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW)) {
      windows.push_back(static_cast<Window>(value));
    }
    return windows;
  }

 private:
  // A window listed a moment ago can be gone by the next request (a frame
  // the window manager destroys, a menu closing): every look here checks
  // its request's result and answers "nothing" then. Xlib's default handler
  // would end the test process instead, so the process gets one that lets
  // such errors pass and hands any other to the handler it had.
  static void toleratesGoneWindows() {
    static const bool installed = [] {
      previousHandler() = XSetErrorHandler([](Display* display, XErrorEvent* event) {
        if (event->error_code == BadWindow || event->error_code == BadDrawable || event->error_code == BadMatch) {
          return 0;
        }
        return previousHandler() ? previousHandler()(display, event) : 0;
      });
      return true;
    }();
    (void)installed;
  }
  static XErrorHandler& previousHandler() {
    static XErrorHandler handler = nullptr;
    return handler;
  }

  static int shift(unsigned long mask) {
    int bits = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
      mask >>= 1;
      ++bits;
    }
    return bits;
  }

  // Set by the error handler of `keyGrabbedElsewhere`: Xlib's handlers
  // take no context of their own.
  static bool& refused() {
    static bool flag = false;
    return flag;
  }

  std::vector<Window> children(Window parent) const {
    std::vector<Window> found;
    Window rootWindow = 0;
    Window parentWindow = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, parent, &rootWindow, &parentWindow, &list, &count)) return found;
    found.assign(list, list + count);
    if (list) XFree(list);
    return found;
  }

  // `window` or one of its descendants down to `depth` levels that carries
  // _NET_WM_PID `pid`.
  std::optional<Window> ownedBy(Window window, pid_t pid, int depth) const {
    std::vector<unsigned long> owner = property(window, "_NET_WM_PID", XA_CARDINAL);
    if (!owner.empty() && static_cast<pid_t>(owner[0]) == pid) return window;
    if (depth == 0) return std::nullopt;
    for (Window child : children(window)) {
      if (std::optional<Window> found = ownedBy(child, pid, depth - 1)) return found;
    }
    return std::nullopt;
  }

  std::vector<unsigned long> property(Window window, const char* name, Atom type) const {
    Atom atom = XInternAtom(display_, name, False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display_, window, atom, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);
        values.assign(items, items + count);
      }
      XFree(data);
    }
    return values;
  }

  Display* display_;
};

// Runs xdotool with these arguments on our display and waits (bounded) for
// it; whether it ran and succeeded.
inline bool xdotool(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
  std::vector<std::string> command{"/usr/bin/xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ChildProcess tool(
      ChildProcess::Options{.arguments = command, .environment = environmentWith({}), .log = log, .bothOutputs = true});
  if (!tool.started()) return false;
  std::optional<int> status = tool.waitForExit(std::chrono::seconds(10));
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// A real click of the left button at a point of the root window.
inline bool clickAt(int x, int y, const std::filesystem::path& log) {
  return xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}, log);
}

// Polls `condition` every 20 ms until it holds or `timeout` has passed.
inline bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testsupport
