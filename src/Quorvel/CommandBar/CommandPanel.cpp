#include "Quorvel/CommandBar/CommandPanel.hpp"

namespace app {

CommandPanel::CommandPanel(WindowContext& context, ui::View root, Headless headless) {
  platform::WindowOptions options{
      .kind = platform::WindowKind::panel,
      .frame = base::Rect{0, 0, 1, 1},
      .title = "Command Bar",
      .level = platform::WindowLevel::floating,
      .clickThrough = headless == Headless::yes ? platform::ClickThrough::yes : platform::ClickThrough::no,
      .alpha = headless == Headless::yes ? 0.0 : 1.0,
      // The bar is a rounded card: its corners show what lies behind.
      .shape = platform::Shape::painted,
  };
  host_ = std::make_unique<WindowHost>(context, options, std::move(root));
  keyChanged_ = window().keyChanged.connect([this](bool isKey) {
    if (isKey) return;
    if (auto hook = onResignKey) hook();
  });
}

void CommandPanel::showWithKeyboard() {
  // Mapped first: a window off the screen cannot take the keyboard.
  window().orderFront();
  window().makeKey();
}

}  // namespace app
