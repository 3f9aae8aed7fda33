#pragma once

// Keeping panels directly above another program's window.
//
// A panel is an override-redirect window: the window manager leaves it where
// it is put, so it is restacked right above the other window's top-level
// (its frame, when the window manager reparented it) with XConfigureWindow,
// and the order is read back with XQueryTree (panels are absent from
// _NET_CLIENT_LIST_STACKING). A pairing lasts until the panel is ordered
// front or out, goes away, or its window does; while it lasts the panel is
// restacked whenever the stacking changed and it no longer stands there.
// Between a panel and its window only other panels kept above that same
// window may stand.

#include <functional>
#include <map>
#include <vector>

#include "Base/Result.hpp"

namespace platform::x11 {

class Connection;
class X11Window;

class Stacking {
 public:
  // `ours` finds our window by its id (nullptr for any other).
  Stacking(Connection& connection, std::function<X11Window*(unsigned long)> ours);

  // Places the panel (override-redirect, on screen) right above `other` and
  // keeps it there; fails, keeping nothing up, when it does not stand there.
  base::Status orderAbove(X11Window& panel, unsigned long other);
  // The panel is no longer kept anywhere.
  void forget(unsigned long panel);

  // A button went down in our window: a panel kept above another window
  // comes to the very front, where the user asked for it, and is no longer
  // kept anywhere (the controller pairs it again once a browser window comes
  // in front of it).
  void pressed(X11Window& window);

  // The stacking may have changed; settle() then puts the kept panels back.
  void changed() { changed_ = true; }
  void settle();

 private:
  base::Status restackAbove(X11Window& panel, unsigned long other);
  bool standsDirectlyAbove(unsigned long panel, unsigned long otherTopLevel,
                           const std::vector<unsigned long>& children) const;
  void keepUp();

  Connection& connection_;
  std::function<X11Window*(unsigned long)> ours_;
  std::map<unsigned long, unsigned long> keptAbove_;  // our panel -> other client's window
  bool changed_ = false;
};

}  // namespace platform::x11
