#pragma once

// The thin rule between a Space's pinned and Today tabs. While the pointer
// is over it and the current Space has Today tabs, it offers "Clear", which
// archives all of the current Space's Today tabs (the current Space's, not
// the page's: only the current page takes the pointer, so the two agree).
//
// The Space list makes the divider a drop target with `TodayDrop`: ids
// dropped on it go to the top of that Space's Today list.
//
//   View(TodayDivider{&state, theme}).onDrop(TodayDrop{&state, index}.handler())

#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct TodayDivider {
  sidebar::SidebarState* state = nullptr;
  Theme theme;

  static constexpr double height = 13;
  static constexpr double inset = 18;      // on both sides
  static constexpr double spacing = 6;     // between the rule and "Clear"
  static constexpr double ruleOpacity = 0.3;
  static constexpr double clearDuration = 0.2;

  // The tooltip of "Clear", naming the keys of the same command.
  static std::string clearHelp();

  ui::View body(ui::Ctx& ctx) const;
};

// Dropped ids, in the order received, each moved to the top of the Today
// list of the Space at `index`, all as one undoable step: what the divider
// and each item of the Space strip do with a drop. Ids that name no
// node, and an index that names no Space, change nothing (and leave nothing
// to undo). Every drag that carries text is taken, and a taken drop ends
// this window's drag; one without text (files only) is
// not taken.
struct TodayDrop {
  sidebar::SidebarState* state = nullptr;
  int index = 0;

  bool validateDrop(const ui::DropInfo& info) const { return !info.items.empty(); }
  void dropEntered(const ui::DropInfo&) const {}
  void dropUpdated(const ui::DropInfo&) const {}
  void dropExited(const ui::DropInfo&) const {}
  bool performDrop(const ui::DropInfo& info) const;

  ui::DropDelegate handler() const;
};

}  // namespace app
