#pragma once

// The one-line field that stands in place of a title while the user renames
// it. It edits a copy of `initial`, takes the keyboard 0.05 s after it is
// shown with its whole text selected, so that the first keystroke replaces
// the title, and reports the outcome through its two actions: Return, or
// losing the keyboard after having had it, commits the text as typed (the
// owner trims it and ignores a blank one); Escape cancels. It knows nothing
// of the model and closes only when its owner stops showing it; its text,
// focus and "had focus" start afresh every time it is shown. It has no font
// of its own: it takes the one of the title it replaces.

#include <functional>
#include <string>

#include "UI/Views.hpp"

namespace app {

struct RenameField {
  std::string initial;
  std::function<void(const std::string& text)> commit;
  std::function<void()> cancel;

  // How long after it is shown the field takes the keyboard.
  static constexpr double focusDelay = 0.05;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
