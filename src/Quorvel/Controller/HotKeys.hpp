#pragma once

// One set of system-wide shortcuts that the sidebar registers while it wants
// them: enabling a set replaces the set registered before, disabling drops
// it. The key at position i of a set gets the id base + i + 1; a key another
// program holds is skipped and the keys after it keep their own ids. A key
// that is no shortcut at all (an unknown key, or no modifier, which would
// take a plain key from every program) is skipped with one log line. The
// keys another program holds are kept, to be shown as taken.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/Key.hpp"
#include "Platform/WindowSystem.hpp"

namespace app {

class HotKeys {
 public:
  struct Key {
    platform::KeyChord chord;
    std::function<void()> action;  // runs on the main thread when pressed
  };

  // The window system must outlive the object.
  HotKeys(platform::WindowSystem& system, std::uint32_t idBase);
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // Registers `keys` in place of the set registered before, in one request
  // to the window system.
  void enable(std::vector<Key> keys);
  // Unregisters the set.
  void disable();
  // Whether a set is enabled (also one whose keys all failed).
  bool active() const { return active_; }
  // The label of each registered id.
  const std::map<std::uint32_t, std::string>& names() const { return names_; }

  // Told the pressed key's label just before its action runs.
  std::function<void(const std::string&)> onPress;

  // The labels of the keys another program held at the last enable(); kept
  // while the set is disabled, since those keys are still out of reach.
  const std::set<std::string>& taken() const { return taken_; }
  // Runs after an enable() that changed taken().
  std::function<void()> onTakenChanged;

  // The text shown for a chord, in the desktop's key names ("Ctrl+Alt+→").
  static std::string label(const platform::KeyChord& chord) { return base::describe(chord); }
  // Whether the chord can be a global shortcut: a known key with at least
  // one modifier.
  static bool usable(const platform::KeyChord& chord);

 private:
  void pressed(std::uint32_t id);

  platform::WindowSystem& system_;
  const std::uint32_t base_;
  std::map<std::uint32_t, std::function<void()>> actions_;
  std::map<std::uint32_t, std::string> names_;
  std::vector<base::Subscription> registrations_;
  std::set<std::string> taken_;
  bool active_ = false;
  base::WeakPtrFactory<HotKeys> weak_{this};  // last: its handles expire first
};

}  // namespace app
