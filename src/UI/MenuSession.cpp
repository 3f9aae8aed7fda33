/*
 * Follows one open menu as a list of open levels, each with its highlighted row and the row of the
 * level above that opened it. The pointer comes in through hover and choose, the keyboard through
 * key, which uses the same two functions where it can. Changes to the levels are made on a copy
 * and written back whole with setLevels.
 */
#include "UI/MenuSession.hpp"

namespace ui {

// Normalized once here, so row indices refer to the items without surplus dividers. The list
// starts with the root level.
MenuSession::MenuSession(Menu menu) : menu_(menu.normalized()), levels_(std::vector<Level>{Level{}}) {}

const std::vector<MenuItem>& MenuSession::items(int level) const {
  const std::vector<Level>& levels = levels_();
  const std::vector<MenuItem>* items = &menu_.items;
  // Starts at 1 because no row opened the root. With via 2 at level 1 and via 0 at level 2,
  // items(2) are the children of row 0 among the children of row 2.
  for (int k = 1; k <= level && k < static_cast<int>(levels.size()); ++k) {
    items = &(*items)[levels[static_cast<std::size_t>(k)].via].children;
  }
  return *items;
}

std::optional<std::size_t> MenuSession::highlighted(int level) const {
  if (level < 0 || level >= depth()) return std::nullopt;
  return levels_()[static_cast<std::size_t>(level)].highlighted;
}

std::optional<std::size_t> MenuSession::opened(int level) const {
  if (level < 0 || level + 1 >= depth()) return std::nullopt;
  return levels_()[static_cast<std::size_t>(level) + 1].via;
}

void MenuSession::hover(int level, std::optional<std::size_t> index) {
  if (!isOpen() || level < 0 || level >= depth()) return;
  std::vector<Level> levels = levels_();
  const auto at = static_cast<std::size_t>(level);
  const std::vector<MenuItem>& list = items(level);
  if (!index) {
    // Leaving the items toward an open submenu keeps it open and lit.
    levels[at].highlighted = opened(level);
    setLevels(std::move(levels));
    return;
  }
  if (*index >= list.size()) return;
  const MenuItem& item = list[*index];
  // Back on the row whose submenu is open: that submenu stays, with nothing lit in it. An opened
  // row means at least at + 2 levels, so the resize can only shrink the list.
  if (opened(level) == index) {
    levels[at].highlighted = index;
    levels.resize(at + 2);  // deeper submenus of the open one close
    levels[at + 1].highlighted.reset();
    setLevels(std::move(levels));
    return;
  }
  // Another row closes everything below this level.
  levels.resize(at + 1);
  levels[at].highlighted = item.isActionable() ? index : std::nullopt;
  if (item.kind == MenuItem::Kind::submenu && item.enabled) levels.push_back(Level{*index, std::nullopt});
  setLevels(std::move(levels));
}

void MenuSession::choose(int level, std::size_t index) {
  if (!isOpen() || level < 0 || level >= depth()) return;
  const std::vector<MenuItem>& list = items(level);
  if (index >= list.size() || !list[index].isActionable()) return;
  if (list[index].kind == MenuItem::Kind::submenu) {
    hover(level, index);
    return;
  }
  std::function<void()> action = list[index].action;  // the menu goes before the action runs
  close();
  action();
}

// Without a starting row it begins just outside the list, at -1 going down or at the size going
// up. With rows 1 and 2 not actionable, down from 0 gives 3.
std::optional<std::size_t> MenuSession::step(int level, std::optional<std::size_t> from, int direction) const {
  const std::vector<MenuItem>& list = items(level);
  if (list.empty()) return from;
  long i = from ? static_cast<long>(*from) : (direction > 0 ? -1 : static_cast<long>(list.size()));
  for (i += direction; i >= 0 && i < static_cast<long>(list.size()); i += direction) {
    if (list[static_cast<std::size_t>(i)].isActionable()) return static_cast<std::size_t>(i);
  }
  return from;  // no further item: stay
}

bool MenuSession::key(const KeyEvent& event) {
  if (!isOpen()) return false;
  // An open menu takes every key event, even those it does nothing with.
  if (event.kind != KeyEvent::Kind::down) return true;
  const int deepest = depth() - 1;
  const std::optional<std::size_t> current = highlighted(deepest);
  switch (event.key) {
    case Key::down:
    case Key::up: {
      const std::optional<std::size_t> next = step(deepest, current, event.key == Key::down ? 1 : -1);
      std::vector<Level> levels = levels_();
      levels[static_cast<std::size_t>(deepest)].highlighted = next;
      setLevels(std::move(levels));
      break;
    }
    case Key::right:
      if (current && items(deepest)[*current].kind == MenuItem::Kind::submenu && items(deepest)[*current].enabled) {
        hover(deepest, current);
        // Read again, as hover has just added the submenu's level; its first actionable row is lit
        // next.
        std::vector<Level> levels = levels_();
        levels.back().highlighted = step(deepest + 1, std::nullopt, 1);
        setLevels(std::move(levels));
      }
      break;
    case Key::left:
      // The root level is never removed, so left does nothing there.
      if (deepest > 0) {
        std::vector<Level> levels = levels_();
        levels.pop_back();
        setLevels(std::move(levels));
      }
      break;
    case Key::returnKey:
    case Key::space:
      if (current) choose(deepest, *current);
      break;
    case Key::escape: close(); break;
    default: break;
  }
  return true;
}

void MenuSession::close() {
  if (!isOpen()) return;
  // Marked closed and reset before closed_ is emitted, so listeners find the session already
  // finished.
  open_.set(false);
  setLevels({Level{}});
  closed_.emit();
}

}  // namespace ui
