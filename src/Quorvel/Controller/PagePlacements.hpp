#pragma once

// The placements of browser pages that the controller made, for as long as
// the browser's report of them may still come. A window manager may put a
// placed browser window beside where it was asked to go (by its frame): a
// report soon after our placement and close to it on every side is where
// that window came to rest, and the window model takes it as ours rather
// than as a move of the user's, so the sidebar does not chase its own
// placements.
//
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Base/Clock.hpp"
#include "Base/Geometry.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace app {

class PagePlacements {
 public:
  // How long after a placement its report counts as its echo, seconds.
  static constexpr double echoTime = 2.0;
  // How far on each side a report may stand from the placement, points.
  static constexpr double echoSlack = 64;
  // Placements that never echo are forgotten once there are this many, and
  // again each time their number has doubled.
  static constexpr std::size_t keep = 256;

  // Both must outlive the placements.
  PagePlacements(sidebar::SidebarWindows& model, const base::Clock& clock) : model_(model), clock_(clock) {}

  // Records a placement of ours (model coordinates) with the window model
  // and for the echo check; `opening` for a window the browser is to open
  // there.
  enum class Window { existing, opening };
  void placed(const std::string& key, const base::Rect& frame, Window window = Window::existing);
  // The browser reports where the page stands (model coordinates): when that
  // is where a recent placement of ours came to rest, the model records it
  // as ours too. A placement older than the echo time is forgotten.
  //
  // A pane of a split that the user moved moves the whole arrangement and
  // keeps its size: the model takes the pane's frame as placed (its window
  // is not shrunk to the pane) and `moveArrangement` gets the window's page
  // area moved as far as the pane was.
  //
  // A report far from the opening of a window that may still echo is of
  // the new window on its way there (it shows where the window manager first
  // puts it, 0,0 under openbox, before it moves): it is passed over, and the
  // result is false; true for a report to be taken. A window that was
  // there already goes straight where it is put: a report far from that is
  // the user's move.
  bool reported(const std::string& key, const base::Rect& frame);
  // Placements whose echo may still come, or that are not forgotten yet.
  std::size_t waiting() const { return placing_.size(); }
  // The page closed: no echo of it will come.
  void forget(const std::string& key) {
    placing_.erase(key);
    rested_.erase(key);
  }

  // What the placements ask of the controller about a split pane: its
  // column and its window's page area (model coordinates); none for a page
  // that is no pane of a split.
  struct Pane {
    base::Rect column;
    base::Rect area;
  };
  std::function<std::optional<Pane>(const std::string& key)> pane;
  // Moves the arrangement of the pane's window to this page area.
  std::function<void(const std::string& key, const base::Rect& area)> moveArrangement;

 private:
  double now() const { return clock_.monotonic(); }

  // A placement whose echo may still come: where we put the page and when
  // (monotonic).
  struct Placement {
    base::Rect frame;
    double at = 0;
    Window window = Window::existing;
  };

  sidebar::SidebarWindows& model_;
  const base::Clock& clock_;
  std::map<std::string, Placement> placing_;
  std::size_t pruneAt_ = keep;  // the number of placements at which expired ones are looked for next
  // Where each pane last stood, as the browser reported it.
  std::map<std::string, base::Rect> rested_;
};

}  // namespace app
