#pragma once

// What the window host hands down to the sidebar's views besides their
// inputs: the clock they date things by, the way they open files and the
// clipboard, and the user defaults. Tests set their own.

#include <functional>
#include <string>

#include "Base/Clock.hpp"
#include "UI/Menu.hpp"

namespace base {
class Defaults;
}  // namespace base
namespace sidebar {
class SidebarState;
}  // namespace sidebar

namespace app {

struct ClockKey {
  using Value = const base::Clock*;
  static Value defaultValue() {
    static const base::SystemClock clock;
    return &clock;
  }
};

// Whether the desktop asks for less motion; every window host passes on the
// application's setting.
struct ReduceMotionKey {
  using Value = bool;
  static Value defaultValue() { return false; }
};

// Opens a file the application listed itself with the user's default
// program; failures are the opener's to report.
struct OpenFileKey {
  using Value = std::function<void(const std::string& path)>;
  static Value defaultValue() { return [](const std::string&) {}; }
};

// Puts one plain-text string on the clipboard in place of what it held.
// Every window host sets it to the window system's clipboard.
struct CopyTextKey {
  using Value = std::function<void(const std::string& text)>;
  static Value defaultValue() { return [](const std::string&) {}; }
};

// The application's user defaults, for the few view actions that write a
// preference (a menu item naming the Library's section); null: none.
struct DefaultsKey {
  using Value = base::Defaults*;
  static Value defaultValue() { return nullptr; }
};

// Opens the settings window on its Profiles tab, acting on the given
// sidebar state; unset where no settings window can open.
struct ShowProfileSettingsKey {
  using Value = std::function<void(sidebar::SidebarState& state)>;
  static Value defaultValue() { return {}; }
};

// The menu bar as it stands when asked, for a view that offers it in a
// context menu; unset where the application has none.
struct MenuBarKey {
  using Value = std::function<ui::Menu()>;
  static Value defaultValue() { return {}; }
};

}  // namespace app
