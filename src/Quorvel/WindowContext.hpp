#pragma once

// What every window of the application is made with: the window system, the
// run loop its view trees rebuild on, the text engine they measure with, and
// the one place that hears of every window about to close (test mode logs
// it). The application delegate owns one; each WindowHost keeps a reference.

#include "Base/RunLoop.hpp"
#include "Base/Signal.hpp"
#include "Platform/WindowSystem.hpp"
#include "UI/TextEngine.hpp"

namespace app {

class WindowHost;

class WindowContext {
 public:
  WindowContext(platform::WindowSystem& system, base::RunLoop& loop, ui::TextEngine& text)
      : system(system), loop(loop), text(text) {}
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;

  platform::WindowSystem& system;
  base::RunLoop& loop;
  ui::TextEngine& text;

  // Fires when a window is about to close, while its frame and title still
  // stand.
  base::Signal<const WindowHost&> windowWillClose;
};

}  // namespace app
