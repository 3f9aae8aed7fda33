#pragma once

// What the window host hands down to the views besides their inputs and
// their window's actions (ViewActions.hpp): the clock they date things by,
// the clipboard, and the user defaults. Tests set their own.

#include <functional>
#include <string>

#include "Base/Clock.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "UI/Alert.hpp"

namespace base {
class Defaults;
}  // namespace base

namespace app {

struct ClockKey {
  using Value = const base::Clock*;
  static Value defaultValue() {
    static const base::SystemClock clock;
    return &clock;
  }
};

// Shows an alert in the view's own window, as a view's action (not its body)
// needs now and then; every window host sets it to its own. None: nothing
// is shown.
struct PresentAlertKey {
  using Value = std::function<void(const ui::Alert&)>;
  static Value defaultValue() { return {}; }
};

// Whether the desktop asks for less motion; every window host passes on the
// application's setting.
struct ReduceMotionKey {
  using Value = bool;
  static Value defaultValue() { return false; }
};

// Puts one plain-text string on the clipboard in place of what it held.
// Every window host sets it to the window system's clipboard; a view asking
// for it outside a window host that set it stops the program.
struct CopyTextKey {
  using Value = std::function<void(const std::string& text)>;
  static Value defaultValue() { detail::missingActions("CopyTextKey"); }
};

// The application's user defaults, for the views that read or write a
// preference of their own (the command bar's search engine, the tour's
// demos). Every window host sets them (never null); none is assumed.
struct DefaultsKey {
  using Value = base::Defaults*;
  static Value defaultValue() { detail::missingActions("DefaultsKey"); }
};

}  // namespace app
