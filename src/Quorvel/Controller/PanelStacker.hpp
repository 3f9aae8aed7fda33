#pragma once

// Keeps each visible sidebar panel just above the browser window that shows
// its page. Another application's window that comes to the front covers the
// panel where the two overlap; the panel is put back directly above it, at
// once and a few times more while the browser settles its own stacking.
//
// It reads the window system's window list and orders panels in it; which
// panels are open and where their pages stand it asks the controller.
// Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/WindowSystem.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Windows/SidebarWindow.hpp"

namespace app {

class PanelStacker {
 public:
  using WindowList = std::vector<std::shared_ptr<SidebarWindow>>;

  // Whether a panel already in front of its browser window is ordered again.
  enum class Reorder { always, ifCovered };

  // What the stacker asks of the controller.
  struct Panels {
    // The sidebar windows open now, in order.
    std::function<const WindowList&()> open;
    // The window's page area as a top-left rectangle; none for a window the
    // window model does not know.
    std::function<std::optional<base::Rect>(const SidebarWindow&)> pageFrame;
  };

  // When the attempts of one restack run, seconds after the call.
  static constexpr std::array<double, 4> restackDelays{0, 0.05, 0.15, 0.4};
  // How far a browser window may stand out of its page area and still count
  // as the page's window, points.
  static constexpr double stackingMargin = 4;

  // `browsers` are the application identities whose windows panels follow.
  // Everything given must outlive the stacker.
  PanelStacker(platform::WindowSystem& system, base::RunLoop& loop, const Screens& screens,
               std::set<std::string> browsers, Panels panels);
  PanelStacker(const PanelStacker&) = delete;
  PanelStacker& operator=(const PanelStacker&) = delete;

  // Keeps each visible panel of `windows` just above the browser window that
  // shows its page: at once, and again 0.05, 0.15 and 0.4 s later (windows
  // closed by then are left out). `since` (monotonic seconds) is when the
  // triggering event was noticed, for the test log.
  //
  // A call that asks again what the last call asked (the same windows, each
  // as visible and with its page where it was, the same reorder), while that
  // call's attempts are still to run and the window system has told of no
  // other window moving or coming forward since, changes nothing: those
  // attempts read the window list afresh anyway. Browsers report focus many
  // times a second; each report need not read the whole window list.
  void restack(const WindowList& windows, Reorder reorder, std::optional<double> since);
  // One attempt of restack(): pairs each visible panel with the frontmost
  // browser window that lies within its page area grown by 4 points, and
  // orders it just above that window. Returns how many panels were ordered.
  int orderAbovePage(const WindowList& windows, Reorder reorder);
  // The window manager's frame around the on-screen browser window whose
  // own area (inside the frame) stands at `inside` (top-left coordinates,
  // within a point); none when the window list has no such window.
  std::optional<platform::FrameExtents> frameAt(const base::Rect& inside) const;
  // The frame of the process's frontmost ordinary on-screen window wider than
  // 100 points; none without screens or such a window.
  std::optional<base::Rect> frontWindowFrame(int pid) const;

 private:
  // The first attempt of a restack logs even when it ordered nothing.
  enum class Attempt { first, later };
  void attempt(const std::vector<std::weak_ptr<SidebarWindow>>& given, Reorder reorder, std::optional<double> since,
               Attempt which);
  double now() const { return loop_.clock().monotonic(); }

  // Another window moved or came forward: a panel it covers goes back above
  // the frontmost browser window in its page area.
  void othersRestacked();

  // What a restack() call asked: each window with whether it was visible and
  // where its page stood.
  struct Request {
    struct Entry {
      // By number: a closed window's memory may hold a new one.
      sidebar::SidebarWindows::WindowID window;
      bool visible;
      std::optional<base::Rect> page;
      bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    Reorder reorder;
    bool operator==(const Request&) const = default;
  };
  Request requestFor(const WindowList& windows, Reorder reorder) const;

  platform::WindowSystem& system_;
  base::RunLoop& loop_;
  const Screens& screens_;
  const std::set<std::string> browsers_;
  Panels panels_;
  // The later attempts of restack() calls, kept until they ran.
  std::vector<base::Timer> attempts_;
  // The last restack() that ran its attempts, while its last attempt is still
  // to run and no other window was noticed moving since.
  std::optional<Request> pending_;
  base::Subscription restacked_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<PanelStacker> weak_{this};
};

}  // namespace app
