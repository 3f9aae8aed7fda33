#pragma once

// The Library's panel: an undecorated window over a browser page and its
// sidebar that takes the keyboard. Escape runs `onEscape`, whatever has the
// focus; ⌘Z or ⌃Z (Ctrl+Z or Super+Z, no other modifier) runs `onUndo`
// unless a text field is being edited, which then gets the keys to edit
// with. Both are consumed also when their hook is unset; ⇧⌘Z and the rest
// go on to the views. In headless test mode the panel is fully transparent
// and lets clicks through, like the sidebar's.

#include <functional>
#include <memory>

#include "Quorvel/Windows/SidebarPanel.hpp"
#include "Quorvel/Windows/WindowHost.hpp"

namespace app {

class KeyablePanel {
 public:
  KeyablePanel(WindowContext& context, const base::Rect& frame, ui::View root, Headless headless);
  KeyablePanel(const KeyablePanel&) = delete;
  KeyablePanel& operator=(const KeyablePanel&) = delete;

  std::function<void()> onEscape;
  std::function<void()> onUndo;

  WindowHost& host() { return *host_; }
  platform::Window& window() const { return host_->window(); }

  // What the panel does with a key before its views; whether it took it.
  bool handleKey(const platform::KeyEvent& event);

 private:
  std::unique_ptr<WindowHost> host_;
};

}  // namespace app
