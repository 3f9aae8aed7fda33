// Commands to browsers: every command leaves through send(), which hands it
// to the Safari driver or to the Chrome connections of the page's profile; a
// command that found no Chrome is kept while Chrome starts, until that
// profile says hello; and the pause state told as a command.

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"

namespace app {

bool AppDelegate::send(const sidebar::BridgeCommand& command) {
  // The page key; empty for the commands that name no page, which follow
  // the current Space.
  const std::string key = command.key();
  if (sidebar::SidebarState* state = activeState()) {
    SafariDriver& driver = safari();
    // A page stays with the browser that shows it: with Safari only when the
    // driver owns its window, with Safari too when it is not live anywhere
    // and its Space is Safari's.
    if (driver.windows().contains(key) ||
        (!state->live().contains(key) && state->browserOf(key) == "safari")) {
      driver.handle(command);
      return true;
    }
  }
  if (!bridge_) return false;
  sidebar::SidebarState* state = activeState();
  return bridge_->send(command, state ? state->extensionIDOf(key) : std::nullopt);
}

void AppDelegate::launchBrowser(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile,
                                const std::optional<std::string>& chromeFolder) {
  // One slot: a command kept earlier is dropped unsent.
  pending_ = Pending{.command = command, .profile = profile, .at = loop_.clock().now()};
  std::vector<std::string> arguments;
  if (chromeFolder) arguments.push_back("--profile-directory=" + *chromeFolder);
  ChromeProfiles::launch(arguments);
}

void AppDelegate::flushPending(const std::optional<std::string>& profile) {
  if (!pending_) return;
  // A command kept for one profile waits for that profile's hello; one kept
  // for none goes to the first hello.
  if (pending_->profile && pending_->profile != profile) return;
  Pending kept = std::move(*pending_);
  pending_.reset();
  // Its age is tested when it is taken, so it is never sent late.
  if (loop_.clock().now().secondsSince(kept.at) < pendingLife) send(kept.command);
}

sidebar::BridgeCommand AppDelegate::pauseCommand(sidebar::SidebarState& state) {
  using Command = sidebar::BridgeCommand;
  if (paused_) return Command{Command::Pause{.keys = state.liveInOrder()}};

  Command::Resume resume;
  for (const std::string& key : state.live()) {
    auto owner = model_.owner().find(key);
    SidebarWindow* shown = owner != model_.owner().end() ? window(owner->second) : nullptr;
    if (!shown) shown = activeWindow();
    // A split pane gets its column of the window's page area, any other
    // page the whole area; a window the model does not know gives nothing.
    if (std::optional<base::Rect> frame = frameIn(key, shown)) resume.bounds[key] = *frame;
  }
  std::optional<std::string> selected = state.selectedTab();
  if (selected && state.live().contains(*selected)) resume.focus = selected;
  return Command{std::move(resume)};
}

}  // namespace app
