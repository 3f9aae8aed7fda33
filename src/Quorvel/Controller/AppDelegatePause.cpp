// Pausing hands the user's tabs back to the browsers' own tab strips and
// takes the sidebar out of the way: every panel hides, the browsers are told
// to pause, the Safari driver stops adopting windows. Resuming reverses it.
// The state and its debounce are the Pausing collaborator's.

#include "Base/Log.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"

namespace app {

void AppDelegate::togglePause() {
  if (pausing_.takesToggle()) setPaused(!pausing_.paused());
}

void AppDelegate::setPaused(bool paused) {
  // The command for the browsers is built for the active window's state.
  std::shared_ptr<sidebar::SidebarState> reference;
  if (SidebarWindow* active = window(model().active())) {
    reference = active->state;
  } else if (!windows().empty()) {
    reference = windows().back()->state;
  } else {
    reference = keeper_.made();
  }
  if (!reference || paused == pausing_.paused()) return;

  ConnectionLog::add(paused ? "pause" : "resume");
  pausing_.set(paused);
  safari().paused = paused;
  // A copy: closing the Library runs hooks of the window's state.
  for (const std::shared_ptr<SidebarWindow>& window : WindowList(windows())) {
    window->visibility.paused = paused;
    window->edge.reset();
    if (paused) {
      showLibrary(*window->state, LibraryRequest::close);
      // The command bar goes with the pause; the split it was to start too.
      if (window->commandBar) window->commandBar->dismiss();
      window->state->setSplitAnchor(std::nullopt);
    }
  }
  // Built in any case: resuming's placements are recorded as ours with it.
  sidebar::BridgeCommand command = pauseCommand(*reference);
  link_->broadcast(command);
  refresh();
}

}  // namespace app
