#pragma once

// The command bar's window: an undecorated panel above the browser's pages
// that takes the keyboard when shown and says when it has lost it (the user
// clicked into another window, ours or another program's). In headless test
// mode it is fully transparent and lets clicks through, like the sidebar's
// panels.

#include <functional>
#include <memory>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "Quorvel/Windows/SidebarPanel.hpp"
#include "Quorvel/Windows/WindowHost.hpp"

namespace app {

class CommandPanel {
 public:
  CommandPanel(WindowContext& context, ui::View root, Headless headless);
  CommandPanel(const CommandPanel&) = delete;
  CommandPanel& operator=(const CommandPanel&) = delete;

  // Runs after the panel stopped being the key window; unset at first.
  std::function<void()> onResignKey;

  WindowHost& host() { return *host_; }
  platform::Window& window() const { return host_->window(); }

  base::Rect frame() const { return host_->frame(); }
  void setFrame(const base::Rect& frame) { host_->setFrame(frame); }
  bool isVisible() const { return window().isVisible(); }
  bool isKey() const { return window().isKey(); }
  // On screen above our other windows, with the keyboard.
  void showWithKeyboard();
  void orderOut() { window().orderOut(); }

 private:
  std::unique_ptr<WindowHost> host_;
  base::Subscription keyChanged_;
};

}  // namespace app
