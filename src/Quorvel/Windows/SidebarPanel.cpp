#include "Quorvel/Windows/SidebarPanel.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace app {

namespace {

using platform::Key;
using platform::Modifiers;

// ⌘ is Ctrl and ⌃ is Super; Shift and Alt (⌥) count as well. Caps Lock and
// the like never reach the modifier set.
constexpr Modifiers command = Modifiers::control();
constexpr Modifiers macControl = Modifiers::super();

}  // namespace

SidebarPanel::SidebarPanel(WindowContext& context, ui::View root, Headless headless) {
  platform::WindowOptions options{
      .kind = platform::WindowKind::panel,
      .frame = base::Rect{0, 0, sidebar::SidebarWindows::sidebarWidth, initialHeight},
      .level = platform::WindowLevel::normal,
      .clickThrough = headless == Headless::yes ? platform::ClickThrough::yes : platform::ClickThrough::no,
      .alpha = headless == Headless::yes ? 0.0 : 1.0,
  };
  host_ = std::make_unique<WindowHost>(context, options, std::move(root));
  host_->onKey = [this](const platform::KeyEvent& event) { return handleKey(event); };
  host_->onPointer = [this](const platform::PointerEvent& event) { handlePointer(event); };
  minimize_ = window().minimizeRequested.connect([this] {
    if (auto hook = onMinimize) hook();
  });
}

bool SidebarPanel::handleKey(const platform::KeyEvent& event) {
  if (event.kind != platform::KeyEvent::Kind::down) return false;
  if (event.key == Key::z && (event.modifiers == command || event.modifiers == macControl) &&
      !host_->editingText()) {
    if (auto hook = onUndo) hook();
    return true;
  }
  if (event.key == Key::comma && event.modifiers == command) {
    if (auto hook = onSettings) hook();
    return true;
  }
  // The minimise command (⌘M) is the minimise button's: it never minimises
  // the panel, text field or not.
  if (event.key == Key::m && event.modifiers == command) {
    if (auto hook = onMinimize) hook();
    return true;
  }
  return false;
}

void SidebarPanel::handlePointer(const platform::PointerEvent& event) {
  if (event.kind == platform::PointerEvent::Kind::down && event.button == platform::MouseButton::left &&
      !isKey()) {
    makeKey();
  }
}

}  // namespace app
