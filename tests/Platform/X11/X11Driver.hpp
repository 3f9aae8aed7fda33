#pragma once

// The X11 side of the shared window-system tests: our X11WindowSystem on the
// display scripts/with-x11 started, and a second client connection that
// plays the other applications (their windows, their grabs, their clipboard
// reads). xdotool presses keys and clicks through XTEST, as a person would.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/WindowSystemContract.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/X11/X11WindowSystem.hpp"

struct _XDisplay;
union _XEvent;

namespace platform::x11::testing {

class X11Driver final : public contract::Driver {
 public:
  X11Driver();
  ~X11Driver() override;

  WindowSystem& system() override { return *system_; }
  X11WindowSystem& x11() { return *system_; }
  base::ManualRunLoop& loop() { return loop_; }

  WindowId addForeignWindow(const base::Rect& frame, int pid, const std::string& instance,
                            const std::string& className) override;
  void raiseForeignWindow(WindowId id) override;
  void pressKey(const KeyChord& chord) override;
  void holdHotKeyElsewhere(const KeyChord& chord) override;
  std::optional<std::string> clipboardReadElsewhere() override;
  bool waitUntil(const std::function<bool()>& condition) override;

  // Delivers everything that has already happened, on both connections.
  void settle();
  // Runs xdotool with these arguments and waits for it.
  void xdotool(const std::vector<std::string>& arguments);
  // A window of the other client that reserves `strut` (_NET_WM_STRUT_PARTIAL, 12 values) as a dock.
  WindowId addDock(const base::Rect& frame, const std::vector<long>& strut);
  // Whether the window manager has taken the window in and shows it (not iconified).
  bool managed(unsigned long id);
  // What a taskbar or the title bar's buttons ask of the window manager for
  // a window: to close it (_NET_CLOSE_WINDOW) and to iconify it (WM_CHANGE_STATE).
  void askToClose(WindowId id);
  void askToMinimise(WindowId id);
  // Button presses the other client's window received (window-local, top-left).
  int pressesReceived(WindowId id);
  // The pixel of the root window at a point in root coordinates (0xRRGGBB).
  unsigned long rootPixel(int x, int y);
  // The server's own stacking, read by the other client: the root's children
  // (XQueryTree, window manager frames included), front first, each named by
  // the window of `ids` it holds; 0 for a child that holds none of them.
  std::vector<WindowId> serverStacking(const std::vector<WindowId>& ids);
  // Whether the window manager lists the window (_NET_CLIENT_LIST_STACKING).
  bool listedByWindowManager(WindowId id);

  // Another program's window that takes drops (XdndAware 5). It answers
  // each position as `accepts` says (unless `holdsStatus`, when answerHeld()
  // does), reads the drop's text/uri-list and then says it finished (unless
  // `finishes` is false).
  struct DropTarget {
    bool accepts = true;
    bool holdsStatus = false;
    bool finishes = true;
    std::vector<std::string> messages;  // "enter", "position", "leave", "drop", in order
    std::vector<std::pair<int, int>> positions;  // root coordinates
    int version = 0;                             // as the last XdndEnter gave it
    std::vector<unsigned long> types;            // as the last XdndEnter gave them
    unsigned long source = 0;
    bool statusHeld = false;
    std::vector<std::string> received;  // the drops' data
  };
  // Through a proxy, the window itself has no XdndAware: an unmapped window
  // that names itself in XdndProxy takes its messages (as desktops do).
  enum class ThroughProxy { no, yes };
  WindowId addDropTarget(const base::Rect& frame, ThroughProxy proxy = ThroughProxy::no);
  // Moves a window of the other client so that the window itself (inside the
  // window manager's decoration) takes `frame`, as a browser places its own.
  void moveForeignWindow(WindowId id, const base::Rect& frame);
  // Destroys a window of the other client at once.
  void destroyForeignWindow(WindowId id);
  DropTarget& dropTarget(WindowId id) { return dropTargets_.at(id); }
  // Sends the status a held position waits for.
  void answerHeld(WindowId id);
  // A client message from the other client to the window `to` (data as longs, or bytes for format 8).
  void sendClientMessage(unsigned long to, const char* type, int format, std::vector<long> values);
  // The other client asks the owner of `selection` for `target`: the text
  // (atom lists as their names joined by spaces), nothing when refused.
  std::optional<std::string> readSelectionElsewhere(const char* selection, const char* target);
  unsigned long atom(const char* name);

 private:
  WindowId makeWindow(const base::Rect& frame, int pid, const std::string& instance, const std::string& className,
                      bool dock, const std::vector<long>& strut);
  void sendToWindowManager(WindowId id, const char* message, long first, long second);
  // Handles what the drop targets received.
  void serveDropTargets();
  void handleDropMessage(WindowId id, const _XEvent& event);
  void sendStatus(WindowId id);

  base::ManualRunLoop loop_;
  std::unique_ptr<X11WindowSystem> system_;
  _XDisplay* other_ = nullptr;
  std::vector<unsigned long> made_;
  std::map<unsigned long, int> presses_;
  std::map<unsigned long, DropTarget> dropTargets_;
};

}  // namespace platform::x11::testing
