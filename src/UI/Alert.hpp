#pragma once

// Alerts and confirmation dialogs as data, and their one renderer.
//
//   Alert{"Clear the Archive?", "Archived tabs are removed for good. …",
//         {AlertButton::normal("Clear Archive", clear), AlertButton::cancel()}}
//
// Return presses the default button, Escape the cancel button (or just
// dismisses). Choosing a button runs its action and then dismisses.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/Event.hpp"
#include "UI/View.hpp"

namespace ui {

struct AlertButton {
  enum class Role { normal, cancel, destructive };

  std::string title;
  Role role = Role::normal;
  std::function<void()> action;

  static AlertButton normal(std::string title, std::function<void()> action = {});
  static AlertButton destructive(std::string title, std::function<void()> action = {});
  static AlertButton cancel(std::string title = "Cancel", std::function<void()> action = {});
};

struct Alert {
  std::string title;
  std::string message;
  std::vector<AlertButton> buttons;
  // The button Return presses; when not given, the first button of the
  // normal role (a destructive button is the default only when named).
  std::optional<std::size_t> defaultButton;

  std::optional<std::size_t> defaultIndex() const;
  std::optional<std::size_t> cancelIndex() const;
  // A confirmation dialog's buttons: these, and "Cancel" when none cancels.
  Alert withCancel() const;
};

// Answers an alert once: runs the chosen button's action (none: no button,
// as when Escape finds no cancel button), then `dismissed`.
using AlertResponder = std::function<void(std::optional<std::size_t> button)>;
AlertResponder alertResponder(std::shared_ptr<const Alert> alert, std::function<void()> dismissed);

// Draws `alert` and answers its buttons and keys through `respond`.
View AlertPanel(std::shared_ptr<const Alert> alert, AlertResponder respond);
View AlertPanel(Alert alert, std::function<void()> dismissed);

// The keys of an alert: Return presses the default button, Escape the
// cancel button. Answers whether the key was one of them.
bool alertKey(const Alert& alert, const AlertResponder& respond, const KeyEvent& event);

}  // namespace ui
