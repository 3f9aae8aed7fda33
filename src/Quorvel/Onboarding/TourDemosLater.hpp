#pragma once

// The last three tour demonstrations: pinning a tab by dragging it above the
// line, the Library's Spaces with a routing rule, and pausing. Each is split
// in two: a scene, a pure function of the demo time that says what every
// layer shows (so it can be checked without drawing), and a view that draws
// a scene. The demonstration itself is the view of the scene at the clock's
// time, inside a DemoClock, to assistive technologies one element with a
// label that tells the story. Nothing in them reacts to input.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/Views.hpp"

namespace app {

// ---------------------------------------------------------------------------
// Pins: a Today tab dragged above the line becomes pinned, then the
// favorites light up and ⌘1 opens the first one.

struct PinsScene {
  // The copy of the dragged row and the pointer over it, while shown.
  struct Dragged {
    double opacity = 0;
    base::Point row;      // top-left of the row on the canvas
    base::Point pointer;  // top-left of the pointer symbol
    bool operator==(const Dragged&) const = default;
  };

  std::optional<Dragged> dragged;
  // The sidebar shows the tab pinned (otherwise still in Today).
  bool pinned = false;
  // The outline round the favorites and the ⌘1 caps fade together.
  double favorites = 0;
  double keyPress = 0;

  bool operator==(const PinsScene&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PinsScene& scene);

PinsScene pinsScene(double t);

struct PinsDemo {
  static constexpr double duration = 8;
  static const std::vector<double>& keyframes();
  static constexpr std::string_view label =
      "Animation: the Release Checklist tab is dragged from Today above the line and becomes a pinned tab. "
      "Then the Favorites row lights up and Ctrl+1 opens the first one.";

  // The canvas of one scene, 740 × 360 points.
  static ui::View draw(const PinsScene& scene);
  ui::View body(ui::Ctx& ctx) const;
};

// ---------------------------------------------------------------------------
// Library: the Spaces side by side, then a routing rule over them.

struct LibraryScene {
  // How far the route card is in: the columns dim and blur as it grows.
  double card = 0;

  double columnsOpacity() const { return 1 - 0.75 * card; }
  double columnsBlur() const { return 6 * card; }
  double cardScale() const { return 0.96 + 0.04 * card; }

  bool operator==(const LibraryScene&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LibraryScene& scene);

LibraryScene libraryScene(double t);

// A mock rule of the link-routing editor, 440 points wide.
struct RouteCard {
  // A host reserved for documentation, so the demonstration names nobody's site.
  static constexpr std::string_view demoHost = "docs.example.com";
  static constexpr double width = 440;

  // One mock field: `text` in a rounded box `width` wide and 24 high.
  static ui::View field(std::string text, double width);
  ui::View body(ui::Ctx& ctx) const;
};

struct LibraryDemo {
  static constexpr double duration = 9;
  static const std::vector<double>& keyframes();
  static const std::string& label();

  static ui::View draw(const LibraryScene& scene);
  ui::View body(ui::Ctx& ctx) const;
};

// ---------------------------------------------------------------------------
// Pause: ⌃⌥⌘S hands the tabs to the browser's own tab strip and back.

struct PauseScene {
  // How far paused: 0 the sidebar in place, 1 gone.
  double paused = 0;
  // The page's frame on the canvas; it widens as the sidebar leaves.
  base::Rect page;
  // The page shows a normal tab strip (past half-way).
  bool tabStrip = false;
  base::Point sidebar;  // top-left of the sidebar layer
  double sidebarOpacity = 1;
  double keysOpacity = 0;
  double keyPress = 0;
  double badgeOpacity = 0;

  bool operator==(const PauseScene&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PauseScene& scene);

PauseScene pauseScene(double t);

struct PauseDemo {
  static constexpr double duration = 9;
  static const std::vector<double>& keyframes();
  static constexpr std::string_view label =
      "Animation: Ctrl+Alt+Super+S pauses Quorvel: the sidebar goes away and the tabs appear in the browser's own "
      "tab strip, still loaded. The same keys resume.";
  // The titles of the strip the paused page shows, the current tab first.
  static const std::vector<std::string>& stripTitles();

  static ui::View draw(const PauseScene& scene);
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
