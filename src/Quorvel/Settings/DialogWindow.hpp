#pragma once

// The window of a file dialog (open or save): made the way both dialogs
// make it, centred on the first screen's visible area and given the keyboard.

#include <functional>
#include <memory>
#include <vector>

#include "Base/Signal.hpp"
#include "Platform/Window.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/View.hpp"

namespace app {

// Shows `content` in a new window of `options` (its frame gives the size) and
// returns its host. Closing the window calls `cancel`; the subscription that
// does so goes into `subscriptions`, which the dialog keeps with the host.
std::unique_ptr<WindowHost> openDialogWindow(WindowContext& context, const platform::WindowOptions& options,
                                             ui::View content, std::function<void()> cancel,
                                             std::vector<base::Subscription>& subscriptions);

}  // namespace app
