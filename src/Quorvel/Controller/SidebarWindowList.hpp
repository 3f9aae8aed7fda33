#pragma once

// The sidebar windows open now, in the order they opened, with their value
// model (which window owns which page, which one is active, where each
// stands), the current sidebar that the menus follow, and the browser page
// that has keyboard focus. Lookups answer from these; changes come from the
// controller.
//
// Main thread only.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvel/Controller/CurrentSidebar.hpp"
#include "Quorvel/Windows/SidebarWindow.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace app {

class SidebarWindowList {
 public:
  using WindowID = sidebar::SidebarWindows::WindowID;
  using WindowList = std::vector<std::shared_ptr<SidebarWindow>>;

  SidebarWindowList() = default;
  SidebarWindowList(const SidebarWindowList&) = delete;
  SidebarWindowList& operator=(const SidebarWindowList&) = delete;

  const WindowList& all() const { return windows_; }
  sidebar::SidebarWindows& model() { return model_; }
  const sidebar::SidebarWindows& model() const { return model_; }
  CurrentSidebar& current() { return current_; }

  // The first window with that id.
  SidebarWindow* window(std::optional<WindowID> id) const;
  // The shared handle of one of the windows; none for a window not (or no
  // longer) in the list.
  std::shared_ptr<SidebarWindow> held(const SidebarWindow* window) const;
  // The first window whose id is the model's active id, else the last
  // window; none without windows.
  SidebarWindow* active() const;
  // The id of the window the model gives the page to; none for a page no
  // window owns.
  std::optional<WindowID> ownerOf(const std::string& key) const;
  // The window the model gives the page to, else the active window.
  SidebarWindow* owning(const std::string& key) const;
  // The owner of the focused page, else the key panel's window, else the
  // active window.
  SidebarWindow* keyboard() const;

  // The browser page with keyboard focus, as the browsers last reported.
  const std::optional<std::string>& focusedPage() const { return focusedPage_; }
  void setFocusedPage(std::optional<std::string> key) { focusedPage_ = std::move(key); }

  // Appends a window; the current sidebar's count follows with countChanged().
  void add(std::shared_ptr<SidebarWindow> window) { windows_.push_back(std::move(window)); }
  // Tells the current sidebar how many windows there are.
  void countChanged() { current_.setCount(static_cast<int>(windows_.size())); }
  // Takes the window out of the list, closing its panel and stopping its
  // edge poll; while its panel closes, removing() answers true for it.
  // Returns the window, held; none when the list has no such window.
  std::shared_ptr<SidebarWindow> remove(WindowID id);
  bool removing(WindowID id) const { return removing_.contains(id); }
  // The application is quitting: its windows close with it, and no close
  // is the user's.
  bool quitting() const { return quitting_; }
  void setQuitting() { quitting_ = true; }
  // Makes the window the active one in the model and the current sidebar;
  // false when it was already.
  bool activate(SidebarWindow& window);

  // A window opened over the whole work area beside its panel for want of
  // a saved frame keeps that area when a browser window first comes to the
  // front beside it: the browser's window is fitted to the area, whatever
  // size the browser gave a new window. From then on the area follows the
  // browser's windows as the user moves and resizes them.
  void openedOverWholeArea(WindowID id) { wholeArea_.insert(id); }
  bool keepsWholeArea(WindowID id) const { return wholeArea_.contains(id); }
  void wholeAreaFitted(WindowID id) { wholeArea_.erase(id); }

 private:
  CurrentSidebar current_;
  WindowList windows_;
  sidebar::SidebarWindows model_;
  std::optional<std::string> focusedPage_;
  std::set<WindowID> removing_;
  std::set<WindowID> wholeArea_;
  bool quitting_ = false;
};

}  // namespace app
