#pragma once

// What every window of the application is made with: the window system, the
// run loop its view trees rebuild on, the text engine they measure with,
// the desktop's reduce-motion setting, and the one place that knows every
// window host (a drag crosses between them; a press in one closes the menus
// of the others) and hears of every window about to close (test mode logs
// it). The application delegate owns one; each WindowHost keeps a reference.

#include <algorithm>
#include <functional>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Base/Signal.hpp"
#include "Platform/WindowSystem.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "UI/Menu.hpp"
#include "UI/TextEngine.hpp"

namespace base {
class Defaults;
}  // namespace base
namespace app {

class WindowHost;

enum class ReduceMotion : bool { no, yes };

class WindowContext {
 public:
  WindowContext(platform::WindowSystem& system, base::RunLoop& loop, ui::TextEngine& text,
                ReduceMotion reduceMotion = ReduceMotion::no)
      : system(system), loop(loop), text(text), reduceMotion(reduceMotion) {}
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;

  platform::WindowSystem& system;
  base::RunLoop& loop;
  ui::TextEngine& text;
  const ReduceMotion reduceMotion;
  // The application's user defaults, handed to every window's views
  // (DefaultsKey); set before the first window is made, which stops the
  // program without them.
  base::Defaults* defaults = nullptr;
  // What every window's views ask of the application; the controller fills
  // it before the first window is made, and a window host made while any of
  // it is missing stops the program (ViewActions.hpp).
  ViewActions actions;

  // Fires when a window is about to close, while its frame and title still
  // stand.
  base::Signal<const WindowHost&> windowWillClose;
  // Fires when a mouse button goes down in one of our windows.
  base::Signal<const WindowHost&> pressed;
  // Sees every scroll event of every window before its views; answering
  // true keeps it from them. None: all go to the views.
  std::function<bool(const WindowHost&, const platform::ScrollEvent&)> scrollMonitor;
  // A key that neither the window's own handling nor its views took: the
  // menu bar's key equivalents. Answers whether it took the key.
  std::function<bool(const platform::KeyEvent&, WindowHost&)> keyEquivalent;

  // Every window host alive, in the order they were made.
  const std::vector<WindowHost*>& hosts() const { return hosts_; }

 private:
  friend class WindowHost;
  void add(WindowHost* host) { hosts_.push_back(host); }
  void remove(WindowHost* host) { std::erase(hosts_, host); }

  std::vector<WindowHost*> hosts_;
};

}  // namespace app
