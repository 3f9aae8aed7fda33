#pragma once

// Whether one sidebar window's panel is on screen, decided from a handful of
// flags that the controller sets as the browser comes and goes and as the user
// hides, closes, reopens or pauses the sidebar. Touches no window.

#include <optional>
#include <string_view>

namespace sidebar {

// When a panel may be docked.
enum class VisibilityMode {
  withBrowser,  // only while its browser is in front
  always,       // whatever application is in front
};

// "withBrowser" or "always".
std::string_view rawValue(VisibilityMode mode);
// The mode with that value; nothing for any other string.
std::optional<VisibilityMode> visibilityMode(std::string_view rawValue);

struct Visibility {
  VisibilityMode mode = VisibilityMode::withBrowser;
  bool manuallyHidden = false;  // the user hid the sidebar
  bool browserInFront = true;   // this window's browser is the front application
  bool edgeReveal = false;      // the screen-edge trigger reveals the hidden panel
  bool closed = false;          // the user closed the sidebar; away until reopened
  bool paused = false;          // pages handed back to the browser's own tab strip
  bool pageMinimized = false;   // the accompanied page is minimized
  bool otherDesktop = false;    // the accompanied pages are on a desktop not shown

  bool operator==(const Visibility&) const = default;

  // The panel stands beside its page of its own accord.
  bool docked() const {
    return !manuallyHidden && !closed && !paused && !pageMinimized && !otherDesktop &&
           (mode == VisibilityMode::always || browserInFront);
  }
  // The panel is on screen: docked, or revealed at the edge. The edge can show
  // a panel hidden by hand, minimized away or waiting for its browser, never a
  // closed or paused one, nor one whose pages are on another desktop.
  bool shown() const { return docked() || (edgeReveal && !closed && !paused && !otherDesktop); }
  // The page may take the panel's strip too. A minimized page does not widen.
  bool pageFullWidth() const { return manuallyHidden || closed || paused; }

  // Shows a closed sidebar again (clearing a hide by hand with it), else flips
  // the hide by hand; ends any edge reveal.
  void toggle() {
    if (closed) {
      closed = false;
      manuallyHidden = false;
    } else {
      manuallyHidden = !manuallyHidden;
    }
    edgeReveal = false;
  }
  void close() {
    closed = true;
    edgeReveal = false;
  }
  // Clears what the user did (hide, close) and any edge reveal; the mode and
  // the flags that follow the browser and the application stay.
  void reopen() {
    manuallyHidden = false;
    edgeReveal = false;
    closed = false;
  }
};

}  // namespace sidebar
