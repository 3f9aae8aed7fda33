#pragma once

// The arrangement of the sidebar windows as a pure value: which windows exist,
// which browser page each accompanies, which one is active and where its page
// stands. It touches no window: every operation that changes the arrangement
// returns Change values that the controller carries out on the real panels and
// browser windows.
//
// A window's frame is the frame of its page, not of its panel; the panel stands
// `gap` points to the left of it (sidebarFrame). Rectangles are screen points,
// origin at the bottom left of the main screen, y up. Screen lists are the
// screens' usable frames, main screen first.
//
// Times ("now") are seconds on the monotonic clock (base::Clock::monotonic), so
// a step of the wall clock never holds back a settle or an intent window.
//
// A live set names the pages that have a browser window at the moment; a null
// live set means every owned page counts.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Base/Geometry.hpp"

namespace sidebar {

class SidebarWindows {
 public:
  using WindowID = std::int64_t;
  // Page keys that have a browser window right now.
  using Live = std::set<std::string>;

  static constexpr double sidebarWidth = 257;  // width of a panel, points
  static constexpr double gap = 4;             // between a panel and its page
  // How long a moved page must rest before settle() acts on it, seconds.
  static constexpr double settleDelay = 0.3;
  // How long after an explicit use of one window neither a browser coming to
  // the front nor a focus change may make another window active, seconds.
  static constexpr double intent = 0.8;

  struct Window {
    WindowID id = 0;
    std::string profile;  // browser-profile key
    base::Rect frame;     // the page's frame
    bool operator==(const Window&) const = default;
  };

  // What the controller must do after an operation.
  struct Change {
    // A new window for a page at this frame: create its panel and state.
    struct Opened {
      WindowID id = 0;
      std::string profile;
      base::Rect frame;
      bool operator==(const Opened&) const = default;
    };
    // The window's page moved by itself: the panel follows.
    struct Followed {
      WindowID id = 0;
      base::Rect frame;
      bool operator==(const Followed&) const = default;
    };
    // The model gave the window's page this frame: move the page and panel.
    struct Fitted {
      WindowID id = 0;
      base::Rect frame;
      bool operator==(const Fitted&) const = default;
    };
    // The page now belongs to this window.
    struct Joined {
      std::string key;
      WindowID id = 0;
      bool operator==(const Joined&) const = default;
    };
    // The window is gone; its pages went to `into`, or were forgotten.
    struct Closed {
      WindowID id = 0;
      std::optional<WindowID> into;
      bool operator==(const Closed&) const = default;
    };

    using Value = std::variant<Opened, Followed, Fitted, Joined, Closed>;
    Value value;

    Change(Opened c) : value(std::move(c)) {}
    Change(Followed c) : value(std::move(c)) {}
    Change(Fitted c) : value(std::move(c)) {}
    Change(Joined c) : value(std::move(c)) {}
    Change(Closed c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const {
      return std::get_if<Case>(&value);
    }
    bool operator==(const Change&) const = default;

    // The textual form, e.g. `fitted(id: 1, frame: (261.0, 0.0, 1179.0, 875.0))`
    // or `closed(id: 2, into: Optional(1))`; the controller logs it.
    std::string description() const;
  };

  SidebarWindows() = default;

  // --- Reading -------------------------------------------------------------

  const std::vector<Window>& windows() const { return windows_; }
  const std::map<std::string, WindowID>& owner() const { return owner_; }
  std::optional<WindowID> active() const { return active_; }

  // The first window with that id; nothing for no id or no match.
  std::optional<Window> window(std::optional<WindowID> id) const;
  // The windows of a profile, in creation order.
  std::vector<Window> windows(const std::string& profile) const;
  // The page keys a window owns, ascending.
  std::vector<std::string> pages(WindowID id) const;

  // --- Activation ----------------------------------------------------------

  // Makes an existing window active; an unknown id changes nothing.
  void activate(WindowID id);
  // Records an explicit use of a window by the user.
  void used(WindowID id, double now);
  // Whether a focus change may now make this window active: not within
  // `intent` of an explicit use of another window.
  bool focusMayActivate(WindowID id, double now) const;

  // --- Opening -------------------------------------------------------------

  // A new window for the profile at the frame as given (not fitted); it
  // becomes active.
  Change open(const std::string& profile, const base::Rect& frame);
  // A new window of the same profile as `id`, its page 30 points right of and
  // 30 points below that window's, fitted to the screens; nothing for an
  // unknown id.
  std::optional<Change> newWindow(WindowID like, const std::vector<base::Rect>& screens);
  // A browser of the profile came to the front, with the frame of its front
  // window when known: picks (or opens) the profile's window for it and makes
  // it active, unless another window was used within `intent`.
  std::optional<Change> profileInFront(const std::string& profile,
                                       const std::optional<base::Rect>& frame,
                                       const std::vector<base::Rect>& screens, const Live* live,
                                       double now);

  // --- Pages ---------------------------------------------------------------

  // Makes the window the page's owner; gives the previous owner when it was
  // another window. An unknown window id changes nothing.
  std::optional<WindowID> show(const std::string& key, WindowID id);
  // Remembers the frame the application itself gave a page, so that the
  // browser's report of it is not taken for a move by the user.
  void placed(const std::string& key, const base::Rect& frame);
  // A page's browser window is gone: forgets the page, and closes its window
  // when that has no live page left and is not the last window.
  std::optional<Change> closed(const std::string& key, const Live* live);
  // Removes a window, handing its pages to the last other window of its
  // profile (or forgetting them); nothing for an unknown id.
  std::optional<Change> close(WindowID id);

  // --- Moves ---------------------------------------------------------------

  // The browser reported a page's new frame: records the move and lets the
  // window follow, unless it echoes our own placement.
  std::optional<Change> pageFrame(const std::string& key, const base::Rect& frame, double now);
  // Handles the moves that have rested `settleDelay`: a page dropped on another
  // window of its profile joins it (the window it left closes when it has no
  // live page left, else goes back to where its pages are); one dragged to
  // another screen from a window with two or more pages splits off a new
  // window; otherwise the page is fitted to its screen.
  std::vector<Change> settle(double now, const std::vector<base::Rect>& screens, const Live* live);
  // Forgets every recorded move.
  void dropMoves() { moving_.clear(); }

  // --- Other ---------------------------------------------------------------

  // Gives the window this page frame; nothing when it is within 2 points.
  std::optional<Change> refit(WindowID id, const base::Rect& frame);
  // A browser profile went away: its windows close while at least two windows
  // remain.
  std::vector<Change> profileGone(const std::string& profile);
  // Closes the windows of profiles outside `keep` that show no live page,
  // never the last window.
  std::vector<Change> dropStale(const std::set<std::string>& keep, const Live* live);

  // --- Geometry ------------------------------------------------------------

  // The frame fitted to the screen it overlaps most (earlier screen on ties),
  // keeping the panel's strip free on its left and a width of at least 320;
  // a frame that overlaps no screen becomes the full page of the first screen.
  // Unchanged with no screens.
  static base::Rect fit(const base::Rect& frame, const std::vector<base::Rect>& screens);
  // The page filling a screen right of the panel's strip.
  static base::Rect fullPage(const base::Rect& screen);
  // Index of the screen with the largest overlap (earlier on ties), nothing
  // when none overlaps.
  static std::optional<std::size_t> screen(const base::Rect& frame,
                                           const std::vector<base::Rect>& screens);
  // The panel's frame beside a page.
  static base::Rect sidebarFrame(const base::Rect& page);

 private:
  struct Moving {
    base::Rect frame;  // last reported
    double at = 0;     // when it was last reported
    base::Rect start;  // the window's frame before this move began
  };
  struct Use {
    WindowID id = 0;
    double at = 0;
  };

  static bool same(const base::Rect& a, const base::Rect& b);
  std::size_t count(WindowID id, const Live* live) const;
  Window* find(WindowID id);
  Change::Opened append(const std::string& profile, const base::Rect& frame);
  void settleOne(const std::string& key, const Moving& m, const std::vector<base::Rect>& screens,
                 const Live* live, std::vector<Change>& out);

  std::vector<Window> windows_;
  std::map<std::string, WindowID> owner_;
  std::optional<WindowID> active_;
  WindowID nextID_ = 1;
  std::map<std::string, base::Rect> placedAt_;
  std::map<std::string, Moving> moving_;
  std::optional<Use> used_;
};

std::ostream& operator<<(std::ostream& out, const SidebarWindows::Change& change);

}  // namespace sidebar
