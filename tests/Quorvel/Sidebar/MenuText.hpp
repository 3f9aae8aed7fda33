#pragma once

// Menus read as lines and chosen from by their titles, for the tests of the
// context menus.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Menu.hpp"

namespace menutext {

// A menu as lines: "---" for a divider, "(off)" after a disabled item,
// "[symbol]" before a titled one with a symbol, submenus as "Title >" with
// their items indented below.
inline void describe(const std::vector<ui::MenuItem>& items, const std::string& indent,
                     std::vector<std::string>& out) {
  for (const ui::MenuItem& item : items) {
    if (item.kind == ui::MenuItem::Kind::divider) {
      out.push_back(indent + "---");
      continue;
    }
    std::string line = indent;
    if (!item.symbol.empty()) line += "[" + item.symbol + "] ";
    line += item.title;
    if (item.kind == ui::MenuItem::Kind::submenu) line += " >";
    if (!item.enabled) line += " (off)";
    if (item.checked) line += " (checked)";
    if (item.role == ui::MenuItem::Role::destructive) line += " (destructive)";
    out.push_back(line);
    if (item.kind == ui::MenuItem::Kind::submenu) describe(item.children, indent + "  ", out);
  }
}
inline std::vector<std::string> lines(const ui::Menu& menu) {
  std::vector<std::string> out;
  describe(menu.items, "", out);
  return out;
}

// Chooses the item reached through the titles; it must be actionable.
inline void choose(const ui::Menu& menu, const std::vector<std::string_view>& path) {
  const std::vector<ui::MenuItem>* items = &menu.items;
  const ui::MenuItem* item = nullptr;
  for (std::string_view title : path) {
    auto found = std::ranges::find_if(*items, [&](const ui::MenuItem& i) { return i.title == title; });
    ASSERT_NE(found, items->end()) << title;
    item = &*found;
    items = &item->children;
  }
  ASSERT_TRUE(item && item->isActionable()) << path.back();
  item->action();
}

}  // namespace menutext
