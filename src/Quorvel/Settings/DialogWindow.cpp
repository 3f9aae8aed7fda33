/*
 * Builds a dialog's window, ties its closing to the cancel callback, and only then centres and
 * shows it. The caller owns the returned host.
 */
#include "Quorvel/Settings/DialogWindow.hpp"

#include <cmath>

namespace app {

std::unique_ptr<WindowHost> openDialogWindow(WindowContext& context, const platform::WindowOptions& options,
                                             ui::View content, std::function<void()> cancel,
                                             std::vector<base::Subscription>& subscriptions) {
  auto host = std::make_unique<WindowHost>(context, options, std::move(content));
  // Closing the window is cancelling.
  subscriptions.push_back(host->window().closeRequested.connect(std::move(cancel)));
  const double width = options.frame.width();
  const double height = options.frame.height();
  const std::vector<platform::Screen> screens = context.system.screens();
  if (!screens.empty()) {
    const base::Rect area = screens.front().visibleFrame;
    // Rounded down to whole units: 561 wide in an area of 1920 leaves 679.5 on each side and
    // starts at 679. Without a screen the frame from the options stays.
    host->setFrame({area.x() + std::floor((area.width() - width) / 2),
                    area.y() + std::floor((area.height() - height) / 2), width, height});
  }
  host->window().orderFront();
  host->window().makeKey();
  return host;
}

}  // namespace app
