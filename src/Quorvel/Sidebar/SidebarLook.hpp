#pragma once

// The colours of the sidebar's own dark surfaces, which no theme colours:
// the new-Space form (it takes the whole window), the "+" menu, and the
// popovers of the icon and theme pickers; and the texts drawn on them with
// what lies under each, nearest first. Every one reads at 4.5:1 or more, as
// the theme's texts do over every theme (Theme::textsOnSurfaces). The popover
// entries end with their opaque background, so the window's backdrop does not
// matter to them.

#include <vector>

#include "Quorvel/Sidebar/PlusMenu.hpp"
#include "Quorvel/Sidebar/ThemePicker.hpp"
#include "Quorvel/Sidebar/Translucency.hpp"
#include "UI/Color.hpp"
#include "UI/Contrast.hpp"

namespace app::sidebarlook {

using ui::Color;

// The window's gradient while the new-Space form is open, and how opaque.
inline constexpr Color draftTop = Color::rgb255(16, 17, 44);
inline constexpr Color draftBottom = Color::rgb255(24, 21, 50);
inline constexpr double draftOpacity = 0.97;

// The form's rows, the profile menu's capsule, the line under its title.
inline constexpr Color formRow = Color::gray(1, 0.09);
inline constexpr Color menuCapsule = Color::rgb255(78, 78, 93);
inline constexpr Color headingDetail = Color::gray(1, 0.85);
// "Create Space" before a name is typed, and once it may be pressed.
inline constexpr Color createTextIdle = Color::rgb255(160, 164, 230);
inline constexpr Color createFillIdle = Color::rgb255(33, 43, 139);
inline constexpr Color createFill = Color::rgb255(50, 64, 224);
inline constexpr Color cancelText = Color::rgb255(147, 145, 154);
// A text field's placeholder on any of these surfaces.
inline constexpr Color placeholder = Color::gray(1, 0.6);

// The "+" menu: its rows, the lit one, and a row's shortcut.
inline constexpr Color plusText = Color::rgb255(255, 254, 255);
inline constexpr Color plusLit = Color::rgb255(43, 51, 75);
inline constexpr Color plusHint = Color::rgb255(160, 163, 170);

// The icon picker: its search field, its segments, and the theme picker's
// page title.
inline constexpr Color searchField = Color::gray(1, 0.08);
inline constexpr Color segmentOn = Color::rgb255(37, 99, 235);
inline constexpr Color segmentOff = Color::rgb255(71, 71, 83);
inline constexpr Color segmentOffText = Color::gray(1, 0.8);
inline constexpr Color pageTitle = Color::gray(1, 0.6);

// The opaque colours the form's window shows: its gradient's stops and
// middle over the dark window base.
inline std::vector<Color> draftBackdrops() {
  const Color top = ui::over(draftTop.opacity(draftOpacity), Translucency::darkBackground);
  const Color bottom = ui::over(draftBottom.opacity(draftOpacity), Translucency::darkBackground);
  return {top, ui::over(bottom.opacity(0.5), top), bottom};
}

inline std::vector<ui::TextOnSurfaces> textsOnSurfaces() {
  const Color plus = PlusMenu::popoverBackground;
  const Color picker = ThemePicker::popoverBackground;
  return {
      {"new-Space form: title, Cancel's room", Color::white(), {}},
      {"new-Space form: line under the title", headingDetail, {}},
      {"new-Space form: a row's label", Color::white(), {formRow}},
      {"new-Space form: the name's placeholder", placeholder, {formRow}},
      {"new-Space form: the profile menu", Color::white(), {menuCapsule, formRow}},
      {"new-Space form: Create Space, not yet", createTextIdle, {createFillIdle}},
      {"new-Space form: Create Space", Color::white(), {createFill}},
      {"new-Space form: Cancel", cancelText, {}},
      {"+ menu: a row", plusText, {plus}},
      {"+ menu: the lit row", plusText, {plusLit, plus}},
      {"+ menu: a shortcut", plusHint, {plus}},
      {"+ menu: a shortcut on the lit row", plusHint, {plusLit, plus}},
      {"pickers: text", Color::white(), {picker}},
      {"icon picker: the search placeholder", placeholder, {searchField, picker}},
      {"icon picker: the chosen segment", Color::white(), {segmentOn, picker}},
      {"icon picker: the other segment", segmentOffText, {segmentOff, picker}},
      {"theme picker: the page's title", pageTitle, {picker}},
  };
}

}  // namespace app::sidebarlook
