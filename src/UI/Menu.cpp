/*
 * Builds menu items and answers questions about them by walking the tree of children. The
 * with-functions return changed copies, so calls can be chained and the item they start from keeps
 * its values. Lookups return pointers into the menu's own items, which hold only while that menu
 * lives and its items stay unchanged.
 */
#include "UI/Menu.hpp"

namespace ui {

MenuItem MenuItem::command(std::string title, std::function<void()> action) {
  MenuItem item;
  item.title = std::move(title);
  item.action = std::move(action);
  return item;
}

MenuItem MenuItem::divider() {
  MenuItem item;
  item.kind = Kind::divider;
  return item;
}

MenuItem MenuItem::submenu(std::string title, std::vector<MenuItem> items) {
  MenuItem item;
  item.kind = Kind::submenu;
  item.title = std::move(title);
  item.children = std::move(items);
  return item;
}

MenuItem MenuItem::withId(std::string value) const {
  MenuItem item = *this;
  item.id = std::move(value);
  return item;
}

MenuItem MenuItem::withSymbol(std::string name) const {
  MenuItem item = *this;
  item.symbol = std::move(name);
  return item;
}

MenuItem MenuItem::withShortcut(KeyChord chord) const {
  MenuItem item = *this;
  item.shortcut = chord;
  return item;
}

MenuItem MenuItem::withKeyTaken(bool value) const {
  MenuItem item = *this;
  item.keyTaken = value;
  return item;
}

MenuItem MenuItem::withChecked(bool value) const {
  MenuItem item = *this;
  item.checked = value;
  return item;
}

MenuItem MenuItem::disabled(bool value) const {
  MenuItem item = *this;
  item.enabled = !value;
  return item;
}

MenuItem MenuItem::destructive() const {
  MenuItem item = *this;
  item.role = Role::destructive;
  return item;
}

// An enabled command with an empty action is not actionable, so callers may run the action of an
// actionable command without testing it.
bool MenuItem::isActionable() const {
  if (!enabled) return false;
  switch (kind) {
    case Kind::command: return static_cast<bool>(action);
    case Kind::submenu: return true;
    case Kind::divider: return false;
  }
  return false;
}

// Normalized first, so a menu of nothing but dividers counts as empty.
bool Menu::empty() const { return normalized().items.empty(); }

// Goes one level down per title and takes the first match, disabled or not. No titles, an unknown
// title or a further title after a command all give null.
const MenuItem* Menu::find(std::initializer_list<std::string_view> titles) const {
  const std::vector<MenuItem>* level = &items;
  const MenuItem* found = nullptr;
  for (std::string_view title : titles) {
    if (!level) return nullptr;
    found = nullptr;
    for (const MenuItem& item : *level) {
      if (item.kind != MenuItem::Kind::divider && item.title == title) {
        found = &item;
        break;
      }
    }
    if (!found) return nullptr;
    level = found->kind == MenuItem::Kind::submenu ? &found->children : nullptr;
  }
  return found;
}

namespace {

// Depth first, in menu order, so the first of two equal chords wins. A disabled submenu falls to
// the second branch and fails there, which keeps its children out of reach.
const MenuItem* findChord(const std::vector<MenuItem>& items, KeyChord chord) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::submenu && item.enabled) {
      if (const MenuItem* found = findChord(item.children, chord)) return found;
    } else if (item.shortcut == chord && item.isActionable()) {
      return &item;
    }
  }
  return nullptr;
}

// Divider, A, divider, divider, B, divider becomes A, divider, B.
std::vector<MenuItem> normalize(const std::vector<MenuItem>& items) {
  std::vector<MenuItem> out;
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::divider) {
      if (out.empty() || out.back().kind == MenuItem::Kind::divider) continue;
      out.push_back(item);
    } else if (item.kind == MenuItem::Kind::submenu) {
      MenuItem copy = item;
      copy.children = normalize(item.children);
      out.push_back(std::move(copy));
    } else {
      out.push_back(item);
    }
  }
  // One removal is enough, as the loop never lets two dividers stand together.
  if (!out.empty() && out.back().kind == MenuItem::Kind::divider) out.pop_back();
  return out;
}

}  // namespace

const MenuItem* Menu::itemFor(KeyChord chord) const { return findChord(items, chord); }

Menu Menu::normalized() const { return Menu{normalize(items)}; }

}  // namespace ui
