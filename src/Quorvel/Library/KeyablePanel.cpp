/*
 * Wraps a view tree in a floating window and puts the panel's own handling before the views. Keys
 * go through handleKey, whose result tells the host whether the panel took them, and a pointer
 * press makes the window key if it isn't yet. Both handlers capture `this`, so the panel has to
 * stay at one address.
 */
#include "Quorvel/Library/KeyablePanel.hpp"

namespace app {

KeyablePanel::KeyablePanel(WindowContext& context, const base::Rect& frame, ui::View root, Headless headless) {
  platform::WindowOptions options{
      .kind = platform::WindowKind::panel,
      .frame = frame,
      .title = "Library",
      .level = platform::WindowLevel::floating,
      .clickThrough = headless == Headless::yes ? platform::ClickThrough::yes : platform::ClickThrough::no,
      .alpha = headless == Headless::yes ? 0.0 : 1.0,
  };
  host_ = std::make_unique<WindowHost>(context, options, std::move(root));
  host_->onKey = [this](const platform::KeyEvent& event) { return handleKey(event); };
  host_->onPointer = [this](const platform::PointerEvent& event) {
    // A click into the panel gives it the keyboard, so Escape reaches it.
    if (event.kind == platform::PointerEvent::Kind::down && !window().isKey()) window().makeKey();
  };
}

bool KeyablePanel::handleKey(const platform::KeyEvent& event) {
  if (event.kind != platform::KeyEvent::Kind::down) return false;
  if (event.key == platform::Key::escape) {
    // The hook is copied before the call, so it may replace or clear onEscape while it runs.
    if (auto hook = onEscape) hook();
    return true;
  }
  const bool undoChord =
      event.modifiers == platform::Modifiers::control() || event.modifiers == platform::Modifiers::super();
  if (event.key == platform::Key::z && undoChord && !host_->editingText()) {
    if (auto hook = onUndo) hook();
    return true;
  }
  return false;
}

}  // namespace app
