#pragma once

// A one-line text field in the plain style: no bezel and no background, the
// text in the environment's font and foreground, the placeholder in the
// foreground at half opacity (or a colour of its own) while the text is
// empty. It takes the width it
// is offered and is one line high.
//
//   TextField("", text)
//       .focused(focused)                    // a Binding<bool> to its keyboard focus
//       .onSubmit([=] { commit(*text); })    // Return
//       .onExitCommand([=] { cancel(); })    // Escape
//       .onFocusChange([=](bool f) { ... })
//       .onMoveCommand([=](int step) { ... })  // ↑ (-1) and ↓ (+1), for a list under the field
//
// Focus: a click in the field focuses it and puts the caret there (a double
// click selects a word, a triple click everything); a click anywhere else in
// the window takes the focus away. Setting the focus binding to true (also
// later, from a timer) focuses the field and selects all its text, as the
// platform's fields do when they become first responder; setting it to false
// takes the focus away. The binding follows every change of focus.
// `onFocusChange` runs on each change while the field stays in the window; a
// field that leaves the tree loses its focus without a word, so nothing it
// would do on losing focus happens then.
//
// Keys: characters replace the selection; ← and → move by character (with
// Ctrl by word, with Shift extending the selection); Home, End, ↑ and ↓ go to
// either end (unless the field has a move action, which then takes them);
// Backspace and Delete remove the selection or a character (a
// word with Ctrl); Ctrl+A selects all. Return runs onSubmit and Escape
// onExitCommand; keys the field does not use (Tab, other Ctrl chords, Escape
// without an exit action) go on to the window.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UI/Color.hpp"
#include "UI/State.hpp"
#include "UI/View.hpp"

namespace ui {

class TextField : public View {
 public:
  struct Config {
    std::string placeholder;
    Binding<std::string> text;
    std::optional<Binding<bool>> focus;
    std::function<void()> submit;
    std::function<void()> exit;
    std::function<void(bool)> focusChange;
    std::function<void(int)> move;
    // The placeholder's colour; none: the foreground at half opacity.
    std::optional<Color> placeholderColor;
  };

  TextField(std::string placeholder, Binding<std::string> text);

  TextField focused(Binding<bool> focus) const;
  TextField onSubmit(std::function<void()> action) const;
  TextField onExitCommand(std::function<void()> action) const;
  TextField onFocusChange(std::function<void(bool focused)> action) const;
  // ↑ and ↓ run `action` with -1 and +1 instead of moving the caret: a field
  // that filters a list under it moves through the list.
  TextField onMoveCommand(std::function<void(int step)> action) const;
  // The placeholder in `color` instead of the foreground at half opacity:
  // for a window whose look says what reads against its surfaces.
  TextField placeholderColor(Color color) const;

 private:
  explicit TextField(std::shared_ptr<const Config> config);
  TextField with(const std::function<void(Config&)>& change) const;

  std::shared_ptr<const Config> config_;
};

}  // namespace ui
