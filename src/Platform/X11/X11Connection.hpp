#pragma once

// The connection to the X server and the small helpers every part of the
// backend uses: interned atoms, property reads, and error traps (Xlib reports
// errors asynchronously through one process-wide handler; a trap collects
// those of the requests it covers).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Result.hpp"
#include "Platform/X11/Xlib.hpp"

namespace platform::x11 {

struct Atoms {
  Atom WM_PROTOCOLS, WM_DELETE_WINDOW, WM_STATE, WM_CHANGE_STATE, UTF8_STRING, CLIPBOARD, TARGETS,
      TEXT, TEXT_PLAIN_UTF8, INCR, MULTIPLE, QV_SELECTION, _NET_ACTIVE_WINDOW, _NET_CLIENT_LIST,
      _NET_CLIENT_LIST_STACKING, _NET_WM_PID, _NET_FRAME_EXTENTS, _NET_WM_STATE, _NET_WM_STATE_HIDDEN,
      _NET_WM_STATE_ABOVE, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_DOCK, _NET_WM_WINDOW_TYPE_DESKTOP,
      _NET_WM_WINDOW_TYPE_NORMAL, _NET_WM_WINDOW_TYPE_UTILITY, _NET_WM_STRUT, _NET_WM_STRUT_PARTIAL,
      _NET_WORKAREA, _NET_CURRENT_DESKTOP, _NET_REQUEST_FRAME_EXTENTS, _NET_WM_NAME, _NET_WM_WINDOW_OPACITY, _MOTIF_WM_HINTS,
      _NET_WM_STATE_SKIP_TASKBAR, XdndAware, XdndProxy, XdndEnter, XdndPosition, XdndStatus, XdndLeave,
      XdndDrop, XdndFinished, XdndSelection, XdndActionCopy, TEXT_URI_LIST;
};

class Connection {
 public:
  // Opens the display (nullptr: $DISPLAY).
  static base::Result<std::unique_ptr<Connection>> open(const char* name);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  ::Window root() const { return root_; }
  int screen() const { return screen_; }
  const Atoms& atoms() const { return atoms_; }
  Atom atom(const char* name) const;

  // Property reads; nothing when absent or of another type/format.
  std::vector<long> cardinals(::Window w, Atom property, Atom type = XA_CARDINAL_ATOM) const;
  std::vector<::Window> windows(::Window w, Atom property) const;
  std::vector<Atom> atomList(::Window w, Atom property) const;
  std::optional<::Window> window(::Window w, Atom property) const;
  std::optional<std::string> bytes(::Window w, Atom property, Atom* typeOut = nullptr, bool remove = false) const;

  // Answers a request for a selection of ours: TARGETS with `offered` (which
  // lists TARGETS too), any other target in `offered` with what `data` gives
  // for it. Everything else is refused, and so is data too large for one
  // request (the incremental protocol is not spoken: what we offer is short).
  struct SelectionData {
    Atom type;
    std::string bytes;
  };
  void answerSelection(const XSelectionRequestEvent& request, const std::vector<Atom>& offered,
                       const std::function<SelectionData(Atom target)>& data) const;

  // The top-level ancestor of a window (the child of the root that holds it,
  // its frame when the window manager reparented it); nothing for a window
  // that no longer exists.
  std::optional<::Window> topLevel(::Window w) const;
  // A window's children, bottom to top (nothing when it is gone).
  std::vector<::Window> children(::Window w) const;

  static constexpr Atom XA_CARDINAL_ATOM = 6;  // XA_CARDINAL

 private:
  explicit Connection(Display* display);
  Display* display_;
  ::Window root_;
  int screen_;
  Atoms atoms_{};
};

// Collects the errors of the requests made while it lives on one display.
// finish() waits for the server to have handled them and gives the first
// error code (0: none). Traps nest.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  int finish();
  // After finish(): whether a request with a serial in [from, to) failed.
  // NextRequest() before and after a group of requests gives the range, so
  // one wait tells which of several groups failed.
  bool failedWithin(unsigned long from, unsigned long to) const;

 private:
  friend int handleError(Display*, XErrorEvent*);
  Display* display_;
  unsigned long firstSerial_;
  int error_ = 0;
  std::vector<unsigned long> failedSerials_;
  bool finished_ = false;
  ErrorTrap* outer_;
};

}  // namespace platform::x11
