#pragma once

// Our side of a drag into another program's window (XDND, versions 3 to 5).
// One drag is offered at a time; the files go out as `text/uri-list`.
//
// - The target is the front-most viewable top-level window under the
//   pointer that is not ours (panels, popups and the drag preview are all
//   passed over), then the window inside it that carries XdndAware (the
//   client in the window manager's frame). A window naming a proxy that
//   names itself gets its messages through that proxy. A window in front
//   without XdndAware hides the ones behind it: no target there.
// - Positions go one at a time: a new one waits for the status of the
//   last, and only the newest waiting one is sent.
// - The source window (an unmapped window of ours) owns XdndSelection from
//   the start of the drag. After a drop the data is kept, keyed by the
//   drop's time, until the target says it finished or `transferWait` has
//   passed on the run loop, so a target that never answers leaks nothing.
//   A newer drag takes the selection; older transfers are still served by
//   their time.
// - Windows vanishing between requests and peers sending nonsense are
//   expected: errors are trapped and unknown messages ignored.
//
// Coordinates here are the root window's (top-left); times are server times
// (0: CurrentTime).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"

union _XEvent;

namespace platform::x11 {

class Connection;

class XdndSource {
 public:
  // How long a dropped offer stays available to its target.
  static constexpr double transferWait = 10.0;
  // How long drop() waits for the status of a position still unanswered.
  static constexpr double statusWait = 0.5;

  // `source` is our window that owns the selection and receives the
  // targets' answers; `ourTopLevels` gives the root's children that hold
  // our windows on screen.
  XdndSource(Connection& connection, base::RunLoop& loop, unsigned long source,
             std::function<std::set<unsigned long>()> ourTopLevels);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  // Starts offering `files` (absolute paths) and gives the drag's number;
  // `time` is when the drag began. A drag still offered is cancelled first.
  // Relative paths are left out; with nothing left the drag offers nothing.
  std::uint64_t begin(const std::vector<std::string>& files, unsigned long time);
  // Calls for a drag other than the current one do nothing (drop: false).
  void move(std::uint64_t drag, int x, int y, unsigned long time);
  void leave(std::uint64_t drag);
  // True when the window at (x, y) accepted the last position and was sent
  // the drop. Waits up to statusWait for an unanswered status. The drag
  // ends either way.
  bool drop(std::uint64_t drag, int x, int y, unsigned long time);
  // Ends the drag without a drop; the window it was over is told it left.
  void cancel(std::uint64_t drag);

  // A message sent to the source window (answers from targets).
  void handleClientMessage(const _XEvent& event);
  // Answers a request for XdndSelection; false for any other selection.
  bool handleSelectionRequest(const _XEvent& event);

  // The file:// URL list for `files`, one per line, each line ending in CRLF.
  static std::string uriList(const std::vector<std::string>& files);

 private:
  struct Target {
    unsigned long window = 0;  // the XdndAware window
    unsigned long sendTo = 0;  // it, or its proxy
    int version = 0;
  };
  struct Position {
    int x = 0;
    int y = 0;
    unsigned long time = 0;
    bool operator==(const Position& other) const { return x == other.x && y == other.y; }
  };
  struct Drag {
    std::uint64_t id = 0;
    std::string uriList;
    std::optional<Target> target;
    bool awaitingStatus = false;
    bool accepted = false;  // the last status
    std::optional<Position> sent;
    std::optional<Position> waiting;  // the newest position not yet sent
  };
  struct Transfer {
    std::uint64_t id = 0;
    Target target;
    unsigned long time = 0;
    std::string uriList;
    base::Timer timeout;
  };

  std::optional<Target> targetAt(int x, int y);
  std::optional<Target> awareTarget(unsigned long window);
  void retarget(int x, int y);
  void sendPosition(const Position& position);
  void leaveTarget();
  bool send(const Target& target, unsigned long type, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0);
  void awaitStatus();
  void handleStatus(const long* l);
  void handleFinished(const long* l);
  const std::string* dataFor(unsigned long time) const;
  void endTransfer(std::uint64_t id);

  Connection& connection_;
  base::RunLoop& loop_;
  unsigned long source_;
  std::function<std::set<unsigned long>()> ourTopLevels_;
  std::optional<Drag> drag_;
  std::vector<Transfer> transfers_;  // oldest first
  std::uint64_t nextId_ = 1;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<XdndSource> weak_{this};
};

}  // namespace platform::x11
