#pragma once

// Whether the whole sidebar is paused, kept in the preference "paused" so
// that a paused application starts paused, and the debounce of the pause
// toggle: a toggle within 0.4 s of the last one that counted is dropped, so
// one press that reaches us twice (the hot key and the menu's key
// equivalent) pauses once. What pausing does to the windows and the
// browsers is the controller's (AppDelegatePause.cpp).
//
// Main thread only.

#include <optional>
#include <string_view>

#include "Base/Clock.hpp"
#include "Base/Defaults.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

class Pausing {
 public:
  // The preference that keeps the pause state.
  static constexpr std::string_view pausedKey = sidebar::preference::paused;
  // A toggle this soon after the last one that counted is dropped, seconds.
  static constexpr double toggleDebounce = 0.4;

  // Reads "paused" (false when unset). Both must outlive the object.
  Pausing(base::Defaults& defaults, const base::Clock& clock);
  Pausing(const Pausing&) = delete;
  Pausing& operator=(const Pausing&) = delete;

  bool paused() const { return paused_; }
  // Whether a toggle now counts: the first always does, later ones only
  // more than 0.4 s after the last that counted. One that counts is
  // remembered.
  bool takesToggle();
  // Keeps the new state and writes "paused"; false, and nothing written,
  // when it is the state already.
  bool set(bool paused);

 private:
  base::Defaults& defaults_;
  const base::Clock& clock_;
  bool paused_ = false;
  std::optional<double> lastToggle_;
};

}  // namespace app
