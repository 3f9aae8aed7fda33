#pragma once

// The sidebar's keyboard shortcuts, one table for every place that names or
// binds them: the global hot keys, the menu bar's key equivalents, and the
// hints and tooltips that tell the user which keys to press. Command is Ctrl,
// Option is Alt, Control is Super, as everywhere on Linux. A hint or a tooltip
// shows a chord as `base::describe` reads it: "Ctrl+Shift+K".

#include "Base/Key.hpp"

namespace app::shortcuts {

using base::Key;
using base::KeyChord;
using base::Modifiers;

inline constexpr Modifiers ctrl = Modifiers::control();
inline constexpr Modifiers shiftCtrl = Modifiers::shift() | Modifiers::control();
inline constexpr Modifiers altCtrl = Modifiers::alt() | Modifiers::control();
inline constexpr Modifiers superShift = Modifiers::super() | Modifiers::shift();
inline constexpr Modifiers altShiftCtrl = Modifiers::alt() | Modifiers::shift() | Modifiers::control();
inline constexpr Modifiers super = Modifiers::super();
inline constexpr Modifiers altCtrlSuper = Modifiers::alt() | Modifiers::control() | Modifiers::super();

inline constexpr KeyChord toggleSidebar{Key::s, ctrl};
inline constexpr KeyChord togglePin{Key::d, ctrl};
inline constexpr KeyChord newTab{Key::t, ctrl};
inline constexpr KeyChord newWindow{Key::n, ctrl};
inline constexpr KeyChord commandBarOnTab{Key::l, ctrl};
inline constexpr KeyChord reopenClosedTab{Key::t, shiftCtrl};
inline constexpr KeyChord library{Key::l, shiftCtrl};
inline constexpr KeyChord closeTab{Key::w, ctrl};
inline constexpr KeyChord newSplit{Key::equal, superShift};
inline constexpr KeyChord separateSplit{Key::minus, superShift};
inline constexpr KeyChord nextSpace{Key::right, altCtrl};
inline constexpr KeyChord previousSpace{Key::left, altCtrl};
inline constexpr KeyChord nextTab{Key::down, altCtrl};
inline constexpr KeyChord previousTab{Key::up, altCtrl};
inline constexpr KeyChord clearToday{Key::k, shiftCtrl};
inline constexpr KeyChord copyURL{Key::c, shiftCtrl};
inline constexpr KeyChord copyMarkdownURL{Key::c, altShiftCtrl};
inline constexpr KeyChord downloads{Key::j, shiftCtrl};
// The global undo is ⌃Z; the menu's Undo is ⌘Z.
inline constexpr KeyChord undoGlobal{Key::z, super};
inline constexpr KeyChord undo{Key::z, ctrl};
// ⌃⌥⌘S: registered for the whole run, paused or not.
inline constexpr KeyChord pause{Key::s, altCtrlSuper};

// The menu bar's own key equivalents.
inline constexpr KeyChord settings{Key::comma, ctrl};
inline constexpr KeyChord reloadPage{Key::r, ctrl};
inline constexpr KeyChord goBack{Key::leftBracket, ctrl};
inline constexpr KeyChord goForward{Key::rightBracket, ctrl};
inline constexpr KeyChord closeWindow{Key::w, shiftCtrl};
inline constexpr KeyChord quit{Key::q, ctrl};
// The menu bar itself opens on F10.
inline constexpr KeyChord menuBar{Key::f10, Modifiers::none()};

// The favourite at position n (⌘1 ... ⌘9) and the visible Space at
// position n (⌃1 ... ⌃9), n from 1 to 9.
constexpr KeyChord favorite(int n) { return KeyChord{static_cast<Key>(static_cast<int>(Key::digit0) + n), ctrl}; }
constexpr KeyChord space(int n) { return KeyChord{static_cast<Key>(static_cast<int>(Key::digit0) + n), super}; }
// With a digit from 1 to 9: the sidebar's item, and the profile's Space, of
// that number (as favorite(n) and space(n) give them).
inline constexpr Modifiers goToItem = ctrl;
inline constexpr Modifiers goToSpace = super;

}  // namespace app::shortcuts
