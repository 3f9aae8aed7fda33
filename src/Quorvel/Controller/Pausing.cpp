/*
 * Loads the pause flag once at construction, then writes it through to the preferences on each
 * real change.
 */
#include "Quorvel/Controller/Pausing.hpp"

namespace app {

Pausing::Pausing(base::Defaults& defaults, const base::Clock& clock)
    : defaults_(defaults), clock_(clock), paused_(defaults.boolValue(pausedKey).value_or(false)) {}

bool Pausing::takesToggle() {
  const double now = clock_.monotonic();
  // The bound is inclusive, and a dropped toggle leaves lastToggle_ alone, so repeats don't extend
  // the wait.
  if (lastToggle_ && now - *lastToggle_ <= toggleDebounce) return false;
  lastToggle_ = now;
  return true;
}

bool Pausing::set(bool paused) {
  if (paused == paused_) return false;
  paused_ = paused;
  defaults_.set(pausedKey, paused);
  return true;
}

}  // namespace app
