#pragma once

// The Shortcuts page: the sidebar's shortcuts, for reading only. Each row
// names an action and its keys as Linux names them ("Ctrl+Shift+T"), taken
// from the one shortcut table, so the page never disagrees with the keys
// that work. It reacts to no key.

#include <string>
#include <vector>

#include "UI/Views.hpp"

namespace app {

struct ShortcutSettings {
  struct Entry {
    std::string action;
    std::string keys;
    bool operator==(const Entry&) const = default;
  };
  // The 22 rows, in order.
  static const std::vector<Entry>& list();

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
