/*
 * Wraps an X display: interns the atoms together, reads window properties into C++ values, answers
 * selection requests and walks the window tree. Xlib reports failures late and through one
 * process-wide handler, so that handler gives an error to the trap whose requests cover it, or
 * logs it. The property readers share read(), which turns a failed request into an empty result; a
 * window that has vanished thus looks like one without the property. Traps are chained through a
 * global pointer and must end in the reverse order of their creation.
 */
#include "Platform/X11/X11Connection.hpp"

#include "Base/Log.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace platform::x11 {

// The header writes the atom as a plain number; this keeps it equal to Xlib's own constant.
static_assert(Connection::XA_CARDINAL_ATOM == XA_CARDINAL);

namespace {
ErrorTrap* innermostTrap = nullptr;
bool handlerInstalled = false;
}  // namespace

// Searches from the innermost trap outward for an unfinished one on this display that began at or
// before the failed request. With an outer trap from serial 100 and an inner one from 120, an
// error for 110 goes to the outer trap, even if it arrives while the inner one waits.
int handleError(Display* display, XErrorEvent* event) {
  for (ErrorTrap* trap = innermostTrap; trap; trap = trap->outer_) {
    if (trap->display_ == display && event->serial >= trap->firstSerial_ && !trap->finished_) {
      // The first code is kept because later errors are often consequences of it; the serials are
      // all recorded for failedWithin().
      if (trap->error_ == 0) trap->error_ = event->error_code;
      trap->failedSerials_.push_back(event->serial);
      return 0;
    }
  }
  // Errors outside a trap come from windows that went away under us (another
  // client's window closed between two requests); they are expected and
  // never fatal.
  char text[128] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  base::logLine(std::string("X error ") + text + " (request " + std::to_string(event->request_code) + ")");
  return 0;
}

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), firstSerial_(NextRequest(display)), outer_(innermostTrap) {
  innermostTrap = this;
}

ErrorTrap::~ErrorTrap() {
  if (!finished_) finish();
  innermostTrap = outer_;
}

int ErrorTrap::finish() {
  if (!finished_) {
    // Pending errors are delivered inside XSync, so handleError() runs during this call. The flag
    // is set only afterwards, because a finished trap accepts no more errors.
    XSync(display_, False);
    finished_ = true;
  }
  return error_;
}

bool ErrorTrap::failedWithin(unsigned long from, unsigned long to) const {
  return std::ranges::any_of(failedSerials_, [&](unsigned long serial) { return serial >= from && serial < to; });
}

base::Result<std::unique_ptr<Connection>> Connection::open(const char* name) {
  if (!handlerInstalled) {
    // Xlib's default handler ends the process on a protocol error, so ours is in place before the
    // display is opened. It serves every display, hence once is enough.
    XSetErrorHandler(handleError);
    handlerInstalled = true;
  }
  Display* display = XOpenDisplay(name);
  if (!display) {
    const char* shown = name ? name : std::getenv("DISPLAY");
    return base::Error{std::string("cannot open the X display ") + (shown ? shown : "(DISPLAY is not set)")};
  }
  return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display)
    : display_(display), root_(DefaultRootWindow(display)), screen_(DefaultScreen(display)) {
  // The order must match the fields of Atoms, which is filled as a plain array below. The
  // assertion catches a missing name but not two swapped ones, which would give wrong atoms
  // without any error.
  const char* names[] = {
      "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE", "UTF8_STRING", "CLIPBOARD", "TARGETS",
      "TEXT", "text/plain;charset=utf-8", "INCR", "MULTIPLE", "QUORVEL_SELECTION", "_NET_ACTIVE_WINDOW",
      "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID", "_NET_FRAME_EXTENTS", "_NET_WM_STATE",
      "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK",
      "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_STRUT",
      "_NET_WM_STRUT_PARTIAL", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP",
      "_NET_REQUEST_FRAME_EXTENTS", "_NET_WM_NAME", "_NET_WM_WINDOW_OPACITY",
      "_MOTIF_WM_HINTS", "_NET_WM_STATE_SKIP_TASKBAR", "XdndAware", "XdndProxy", "XdndEnter", "XdndPosition",
      "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished", "XdndSelection", "XdndActionCopy", "text/uri-list",
  };
  constexpr int count = sizeof names / sizeof names[0];
  static_assert(count * sizeof(Atom) == sizeof(Atoms));
  XInternAtoms(display_, const_cast<char**>(names), count, False, reinterpret_cast<Atom*>(&atoms_));
}

Connection::~Connection() { XCloseDisplay(display_); }

Atom Connection::atom(const char* name) const { return XInternAtom(display_, name, False); }

namespace {

struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, int (*)(void*)> data{nullptr, XFree};
};

// The length counts 4-byte units, so up to 64 MiB are read. If the property has another type than
// the one asked for, the server gives its real type and no data, which is why callers compare the
// type. `remove` deletes the property only when the type matches and nothing is left unread.
Property read(Display* display, ::Window w, Atom property, Atom type, bool remove = false) {
  Property result;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ErrorTrap trap(display);
  int status = XGetWindowProperty(display, w, property, 0, 1 << 24, remove ? True : False, type, &result.type,
                                  &result.format, &result.count, &after, &data);
  // Owned before the error check, so the buffer is freed on the failure path too.
  result.data.reset(data);
  if (trap.finish() != 0 || status != Success) result = Property{};
  return result;
}

}  // namespace

std::vector<long> Connection::cardinals(::Window w, Atom property, Atom type) const {
  Property p = read(display_, w, property, type);
  if (p.type != type || p.format != 32 || !p.data) return {};
  auto* values = reinterpret_cast<long*>(p.data.get());  // format 32 arrives as longs
  return std::vector<long>(values, values + p.count);
}

std::vector<::Window> Connection::windows(::Window w, Atom property) const {
  Property p = read(display_, w, property, XA_WINDOW);
  if (p.type != XA_WINDOW || p.format != 32 || !p.data) return {};
  // Xlib hands over format 32 items as longs, and a Window is an unsigned long, so the buffer can
  // be read in place.
  auto* values = reinterpret_cast<::Window*>(p.data.get());
  return std::vector<::Window>(values, values + p.count);
}

std::vector<Atom> Connection::atomList(::Window w, Atom property) const {
  Property p = read(display_, w, property, XA_ATOM);
  if (p.type != XA_ATOM || p.format != 32 || !p.data) return {};
  auto* values = reinterpret_cast<Atom*>(p.data.get());
  return std::vector<Atom>(values, values + p.count);
}

std::optional<::Window> Connection::window(::Window w, Atom property) const {
  auto list = windows(w, property);
  if (list.empty()) return std::nullopt;
  return list.front();
}

std::optional<std::string> Connection::bytes(::Window w, Atom property, Atom* typeOut, bool remove) const {
  Property p = read(display_, w, property, AnyPropertyType, remove);
  // Set before the checks below, so the caller learns the type even when the format makes the
  // result empty.
  if (typeOut) *typeOut = p.type;
  if (p.type == None || p.format != 8 || !p.data) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p.data.get()), p.count);
}

void Connection::answerSelection(const XSelectionRequestEvent& request, const std::vector<Atom>& offered,
                                 const std::function<SelectionData(Atom target)>& data) const {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // None tells the requestor it was refused; paths that store nothing leave it so and still send
  // an answer.
  reply.property = None;
  Atom property = request.property == None ? request.target : request.property;  // obsolete clients
  if (std::ranges::find(offered, request.target) != offered.end()) {
    ErrorTrap trap(display_);
    if (request.target == atoms_.TARGETS) {
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
      reply.property = property;
    } else {
      SelectionData given = data(request.target);
      // Request sizes count 4-byte units, and the extended size is 0 when the server lacks big
      // requests, hence the maximum of both. A limit of 65535 units gives 65535 * 4 - 64 = 262076
      // bytes, the 64 leaving room for the request's header.
      long maxBytes = std::max(XExtendedMaxRequestSize(display_), XMaxRequestSize(display_)) * 4 - 64;
      if (static_cast<long>(given.bytes.size()) <= maxBytes) {
        XChangeProperty(display_, request.requestor, property, given.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(given.bytes.data()),
                        static_cast<int>(given.bytes.size()));
        reply.property = property;
      }
    }
    // The write is confirmed before it is announced, so a requestor is not sent to a property that
    // could not be stored.
    if (trap.finish() != 0) reply.property = None;
  }
  // The requestor's window may be gone by now; the trap absorbs that error, and its wait also
  // sends the event out.
  ErrorTrap trap(display_);
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  trap.finish();
}

std::optional<::Window> Connection::topLevel(::Window w) const {
  ::Window current = w;
  // Each level costs a round trip, and after 64 levels without reaching the root the answer is
  // nothing.
  for (int depth = 0; depth < 64; ++depth) {
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(display_);
    int ok = XQueryTree(display_, current, &rootReturn, &parent, &children, &count);
    if (children) XFree(children);
    if (trap.finish() != 0 || !ok) return std::nullopt;
    // The parent is 0 when `current` is the root itself, so asking for the root gives the root
    // back.
    if (parent == root_ || parent == 0) return current;
    current = parent;
  }
  return std::nullopt;
}

std::vector<::Window> Connection::children(::Window w) const {
  ::Window rootReturn = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  std::vector<::Window> list;
  // No trap of its own: an error goes to an enclosing trap or to the log, and the list stays
  // empty.
  if (XQueryTree(display_, w, &rootReturn, &parent, &children, &count)) {
    list.assign(children, children + count);  // bottom to top
  }
  if (children) XFree(children);
  return list;
}

}  // namespace platform::x11
