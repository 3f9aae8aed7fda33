#pragma once

// Pointer, scroll and key input for our windows.
//
// - Pointer events come from XInput 2 (all devices): crossings, motion and
//   buttons, in the window's own coordinates and in model coordinates.
//   Two presses of one button close together in time and place make a
//   double click (and so on). A left click into a window that is not key
//   makes it key and still reaches it.
// - Smooth scrolling comes from the devices' scroll valuators; wheels and
//   pointers without them send the legacy buttons 4 to 7, which arrive as
//   scroll events of one line per click.
// - Keys come as core events: a press of a key already down is a repeat;
//   keys type text only without Ctrl, Alt or Super.

#include <functional>
#include <set>

#include "Base/Geometry.hpp"
#include "Platform/InputEvent.hpp"
#include "Platform/ScrollAxes.hpp"

union _XEvent;

namespace platform::x11 {

class Connection;
class X11Window;

class Input {
 public:
  // What input needs of the window system around it.
  struct Links {
    std::function<X11Window*(unsigned long xid)> ours;  // our window with that id, or nullptr
    std::function<double()> rootHeight;                 // for the flip into model coordinates
    std::function<void(unsigned long time)> noteTime;   // the server time an event carried
  };

  Input(Connection& connection, Links links);

  // An XInput 2 event (its cookie not yet read).
  void handleDeviceEvent(_XEvent& event);
  // A key pressed or released in one of our windows.
  void handleKey(_XEvent& event);
  // The keyboard went to another window: releases will not reach us.
  void keyboardLeft() { keysDown_.clear(); }

  base::Point pointerLocation();
  MouseButtons pressedButtons();

 private:
  Connection& connection_;
  Links links_;
  std::set<unsigned int> keysDown_;  // key codes held, to tell repeats from presses
  ScrollAxes scrollAxes_;
  struct Click {
    unsigned long time = 0;
    int button = 0;
    base::Point location;
    int count = 0;
  } lastClick_;
};

}  // namespace platform::x11
