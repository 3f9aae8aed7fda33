#pragma once

// One open menu: which submenus are open and which item is highlighted at
// each level, driven by the pointer over its panels and by the keyboard.
// Plain logic, tested without windows; its fields are observed, so the
// panels that draw it redraw on their own. Choosing a command closes the
// menu first and then runs the command.

#include <cstddef>
#include <optional>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/Signal.hpp"
#include "UI/Event.hpp"
#include "UI/Menu.hpp"

namespace ui {

class MenuSession {
 public:
  explicit MenuSession(Menu menu);

  bool isOpen() const { return open_(); }
  const Menu& menu() const { return menu_; }
  // The open levels: level 0 is the menu, level k + 1 the submenu of the
  // item `opened(k)` of level k.
  int depth() const { return static_cast<int>(levels_().size()); }
  const std::vector<MenuItem>& items(int level) const;
  std::optional<std::size_t> highlighted(int level) const;
  std::optional<std::size_t> opened(int level) const;

  // The pointer is over item `index` of `level` (nothing: over no item).
  // Over a submenu it opens the submenu; over another item it closes the
  // submenus below that level. Leaving every item keeps an open submenu.
  void hover(int level, std::optional<std::size_t> index);
  // A click on an item: a command runs, a submenu opens; disabled items and
  // dividers do nothing.
  void choose(int level, std::size_t index);
  // Keys while the menu is open (it takes them all): ↑ and ↓ move among the
  // items that can be chosen, → opens a submenu, ← closes one, Return and
  // Space choose, Escape closes the menu.
  bool key(const KeyEvent& event);
  // Closes without choosing.
  void close();

  // Fires once, when the menu closes.
  base::Signal<>& closed() { return closed_; }

 private:
  struct Level {
    std::size_t via = 0;  // the item of the level above whose submenu this is
    std::optional<std::size_t> highlighted;
    bool operator==(const Level&) const = default;
  };

  void setLevels(std::vector<Level> levels) { levels_.set(std::move(levels)); }
  std::optional<std::size_t> step(int level, std::optional<std::size_t> from, int direction) const;

  Menu menu_;
  base::Observed<std::vector<Level>> levels_;
  base::Observed<bool> open_{true};
  base::Signal<> closed_;
};

}  // namespace ui
