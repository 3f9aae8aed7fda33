// The sidebar's global shortcuts: the table registered while a panel or one
// of our browser pages has the keyboard, the pause key registered for the
// whole run, and copying the selected tab's address. The chords come from
// the one table in Common/Shortcuts.hpp.

#include "Base/Log.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

namespace {

using State = std::shared_ptr<sidebar::SidebarState>;

// An action on the state's selected tab; nothing when none is selected.
std::function<void()> onSelected(State state, void (sidebar::SidebarState::*operation)(const std::string&)) {
  return [state, operation] {
    if (std::optional<std::string> tab = state->selectedTab()) ((*state).*operation)(*tab);
  };
}

}  // namespace

platform::KeyChord AppDelegate::pauseChord() { return shortcuts::pause; }

void AppDelegate::registerPauseKey() {
  base::WeakPtr<AppDelegate> alive = weak();
  pauseKey_.enable({HotKeys::Key{pauseChord(), [this, alive] {
                                   if (alive) togglePause();
                                 }}});
  if (pauseKey_.names().empty()) {
    base::logLine("couldn't register the pause shortcut " + HotKeys::label(pauseChord()) +
                  ": another program holds it");
  }
}

std::vector<HotKeys::Key> AppDelegate::shortcuts(const State& state) {
  base::WeakPtr<AppDelegate> alive = weak();
  // An action on the delegate, which does nothing once it is gone.
  auto delegate = [this, alive](std::function<void(AppDelegate&)> action) {
    return [this, alive, action = std::move(action)] {
      if (alive) action(*this);
    };
  };
  std::vector<HotKeys::Key> keys{
      {shortcuts::toggleSidebar,
       delegate([](AppDelegate& app) { app.toggleSidebar(app.keyboardWindow(), ToggleSource::key); })},
      {shortcuts::togglePin, onSelected(state, &sidebar::SidebarState::togglePin)},
      {shortcuts::newTab, delegate([](AppDelegate& app) { app.showCommandBar(CommandBarTarget::newTab); })},
      {shortcuts::newWindow, delegate([](AppDelegate& app) { app.newSidebarWindow(); })},
      {shortcuts::commandBarOnTab, delegate([](AppDelegate& app) { app.showCommandBar(CommandBarTarget::currentTab); })},
      {shortcuts::reopenClosedTab, [state] { state->undoClose(); }},
      {shortcuts::undoGlobal, [state] { state->undo(); }},
      {shortcuts::library, delegate([state](AppDelegate& app) { app.showLibrary(*state, LibraryRequest::toggle); })},
      {shortcuts::closeTab, delegate([state](AppDelegate& app) { app.closeSelectedTab(*state); })},
      {shortcuts::newSplit, delegate([state](AppDelegate& app) { app.addSplit(*state); })},
      {shortcuts::separateSplit, onSelected(state, &sidebar::SidebarState::separate)},
      {shortcuts::nextSpace, [state] { (void)state->switchSpace(1); }},
      {shortcuts::previousSpace, [state] { (void)state->switchSpace(-1); }},
      {shortcuts::nextTab, [state] { state->selectTab(1); }},
      {shortcuts::previousTab, [state] { state->selectTab(-1); }},
      {shortcuts::clearToday, [state] { state->clearToday(); }},
      {shortcuts::copyURL, delegate([state](AppDelegate& app) { app.copyURL(*state, URLForm::plain); })},
      {shortcuts::copyMarkdownURL, delegate([state](AppDelegate& app) { app.copyURL(*state, URLForm::markdown); })},
      {shortcuts::downloads, delegate([state](AppDelegate& app) { app.openLibrary(*state, LibrarySection::downloads); })},
  };
  for (int n = 1; n <= 9; ++n) {
    keys.push_back({shortcuts::favorite(n), [state, n] { state->selectFavorite(n); }});
    keys.push_back({shortcuts::space(n), [state, n] { state->switchTo(n); }});
  }
  return keys;
}

void AppDelegate::closeSelectedTab(sidebar::SidebarState& state) {
  std::optional<std::string> tab = state.selectedTab();
  if (!tab) return;
  // Its page had the keyboard: the window manager says a page of this
  // sidebar is active, or the browser last reported this page focused.
  SidebarWindow* window = nullptr;
  for (const auto& each : sidebars_.all()) {
    if (each->state.get() == &state) window = each.get();
  }
  const bool pageHadKeyboard = window && state.live().contains(*tab) &&
                               (visibility_.activePageWindow() == window->id || sidebars_.focusedPage() == *tab);
  state.close(*tab);
  if (!pageHadKeyboard || headless() || !window->visibility.shown()) return;
  keyboardKeeper_ = held(window);
  keyboardKeptUntil_ = loop_.clock().monotonic() + keyboardKeptAfterClose;
  window->panel().makeKey();
}

void AppDelegate::keepKeyboardFromBrowser() {
  std::shared_ptr<SidebarWindow> keeper = keyboardKeeper_.lock();
  if (!keeper || loop_.clock().monotonic() > keyboardKeptUntil_) return;
  // Another of our pages, or another program: the user's choice stands.
  if (visibility_.activePageWindow()) return;
  std::optional<platform::WindowId> active = windowSystem_.activeWindow();
  if (!active) return;
  for (const platform::WindowInfo& entry : windowSystem_.windowList()) {
    if (entry.id != *active) continue;
    if (!entry.ours && browsers().contains(entry.application) && keeper->panel().window().isVisible()) {
      keeper->panel().makeKey();
    }
    return;
  }
}

void AppDelegate::openLibrary(sidebar::SidebarState& state, LibrarySection section) {
  defaults_.set(sidebar::preference::librarySection, std::string(titleOf(section)));
  showLibrary(state, LibraryRequest::open);
}

void AppDelegate::copyURL(const sidebar::SidebarState& state, URLForm form) {
  std::optional<std::string> url = state.selectedURL();
  if (!url) return;
  std::string title = *url;
  if (std::optional<std::string> tab = state.selectedTab()) {
    if (std::optional<sidebar::Node> node = state.find(*tab)) title = state.titleOf(*node);
  }
  // Inserted as they stand: the Markdown form is for pasting, not parsing.
  windowSystem_.setClipboardText(form == URLForm::markdown ? "[" + title + "](" + *url + ")" : *url);
}

}  // namespace app
