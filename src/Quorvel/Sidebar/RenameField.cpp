#include "Quorvel/Sidebar/RenameField.hpp"

namespace app {

ui::View RenameField::body(ui::Ctx& ctx) const {
  auto text = ctx.state<std::string>("text", initial);
  auto hadFocus = ctx.state<bool>("hadFocus", false);
  auto focused = ctx.state<bool>("focused", false);
  // Focusing the field through its binding selects its whole text once the
  // host has given it the keyboard, on the turn after the delay.
  return ui::TextField("", text)
      .focused(focused)
      .onSubmit([text, commit = commit] {
        if (commit) commit(text.get());
      })
      .onExitCommand([cancel = cancel] {
        if (cancel) cancel();
      })
      .onFocusChange([text, hadFocus, commit = commit](bool now) {
        if (now) {
          hadFocus.set(true);
        } else if (hadFocus.get() && commit) {
          // Clicking elsewhere keeps the edit; so does a loss of focus that
          // follows Return while the field is still shown.
          commit(text.get());
        }
      })
      .task(focusDelay, [focused] { focused.set(true); });
}

}  // namespace app
