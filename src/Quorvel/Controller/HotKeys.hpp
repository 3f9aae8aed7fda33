#pragma once

// One set of system-wide shortcuts that the sidebar registers while it wants
// them: enabling a set replaces the set registered before, disabling drops it.
//
// STAND-IN for the registration of global shortcuts, not built yet:
// enable() and disable() register nothing; the controller already chooses
// its sets and calls them as it will.

#include <functional>
#include <vector>

#include "Platform/Key.hpp"

namespace app {

class HotKeys {
 public:
  struct Key {
    platform::KeyChord chord;
    std::function<void()> action;  // runs on the main thread when pressed
  };

  HotKeys() = default;
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // Registers `keys` in place of the set registered before. Stand-in: nothing.
  void enable(std::vector<Key> keys);
  // Unregisters the set. Stand-in: nothing.
  void disable();
};

}  // namespace app
