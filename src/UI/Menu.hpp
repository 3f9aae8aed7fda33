#pragma once

// Menus as plain data: context menus, menu buttons and the menu bar are
// built from these and tested without windows. One renderer (MenuPanel)
// draws them in a popup window; a MenuSession follows one open menu.
//
//   Menu{{
//       MenuItem::command("Copy Link", copy),
//       MenuItem::divider(),
//       MenuItem::command("Change Icon…").disabled(),
//       MenuItem::submenu("Move to", moveItems),
//       MenuItem::command("Delete Space", remove).destructive(),
//   }}

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Key.hpp"

namespace ui {

struct MenuItem {
  enum class Kind { command, divider, submenu };
  enum class Role { normal, destructive };

  Kind kind = Kind::command;
  std::string id;      // optional, for the application's own lookups
  std::string title;   // plain text, shown as it stands
  std::string symbol;  // a symbol name shown before the title; empty: none
  std::optional<KeyChord> shortcut;
  bool keyTaken = false;  // another program holds the shortcut: it does nothing here
  bool checked = false;
  bool enabled = true;
  Role role = Role::normal;
  std::function<void()> action;   // commands
  std::vector<MenuItem> children;  // submenus

  // A command; without an action it can only be shown disabled.
  static MenuItem command(std::string title, std::function<void()> action = {});
  static MenuItem divider();
  static MenuItem submenu(std::string title, std::vector<MenuItem> items);

  MenuItem withId(std::string value) const;
  MenuItem withSymbol(std::string name) const;
  MenuItem withShortcut(KeyChord chord) const;
  MenuItem withKeyTaken(bool value = true) const;
  MenuItem withChecked(bool value = true) const;
  MenuItem disabled(bool value = true) const;
  MenuItem destructive() const;

  // Whether choosing it does something: an enabled command with an action,
  // or an enabled submenu.
  bool isActionable() const;
};

struct Menu {
  std::vector<MenuItem> items;

  bool empty() const;
  // The item reached through these titles, submenus first: {"Move to", "Work"}.
  const MenuItem* find(std::initializer_list<std::string_view> titles) const;
  // The actionable command with this key equivalent, at any depth.
  const MenuItem* itemFor(KeyChord chord) const;
  // Dividers only between items: none first, last or twice in a row, in
  // submenus too. This is what the renderer shows.
  Menu normalized() const;
};

}  // namespace ui
