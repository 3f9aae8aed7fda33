// What the views of every window ask of the controller (the windows'
// actions), and a window's hooks: what its sidebar state and its panel ask
// of the controller, the panel's key and close notices, and the watch on
// the state's browser focus. Every closure holds the delegate and the
// window weakly (the window by its id or its state) and does nothing once
// either is gone.
//
// The command bar's hooks are AppDelegateCommandBar.cpp's, the
// split-view drag's AppDelegateSplitDrag.cpp's.

#include <variant>

#include "Base/Log.hpp"
#include "Base/Observed.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

namespace {

using sidebar::BridgeCommand;

std::string_view kindName(sidebar::Node::Kind kind) {
  switch (kind) {
    case sidebar::Node::Kind::tab:
      return "tab";
    case sidebar::Node::Kind::folder:
      return "folder";
    case sidebar::Node::Kind::split:
      return "split";
  }
  return "tab";
}

// Runs `action` on the loop's next turn after a change of the observed
// fields that `read` reads, then watches them again; for as long as the
// returned subscription lives. Changes until then count as one.
class Watch : public std::enable_shared_from_this<Watch> {
 public:
  static base::Subscription start(base::RunLoop& loop, std::function<void()> read, std::function<void()> action) {
    auto watch = std::make_shared<Watch>(loop, std::move(read), std::move(action));
    watch->arm();
    return base::Subscription([watch] { watch->armed_.reset(); });
  }

  Watch(base::RunLoop& loop, std::function<void()> read, std::function<void()> action)
      : loop_(loop), read_(std::move(read)), action_(std::move(action)) {}

 private:
  void arm() {
    base::ObservationScope scope;
    read_();
    armed_ = scope.subscribe([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self) return;
      self->loop_.post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->action_();
        self->arm();
      });
    });
  }

  base::RunLoop& loop_;
  std::function<void()> read_;
  std::function<void()> action_;
  base::Subscription armed_;
};

}  // namespace

// --- The views' actions -----------------------------------------------------------

void AppDelegate::wireViewActions() {
  base::WeakPtr<AppDelegate> alive = weak();
  // An action on the window showing the state; nothing once the delegate or
  // that window is gone.
  auto onWindow = [this, alive](std::function<void(AppDelegate&, SidebarWindow&)> act) {
    return [this, alive, act = std::move(act)](sidebar::SidebarState& state) {
      if (!alive) return;
      if (SidebarWindow* target = windowOf(state)) act(*this, *target);
    };
  };
  auto welcome = [this, alive](sidebar::SidebarState&) {
    if (alive) openWelcome(sidebar::OnboardingPage::welcome);
  };

  const SpaceMenuActions spaceMenu{
      .manageSpaces = onWindow([](AppDelegate& app, SidebarWindow& target) {
        app.openLibrary(*target.state, LibrarySection::spaces);
      }),
      .showProfileSettings = onWindow([](AppDelegate& app, SidebarWindow& target) {
        app.showSettings(target.state, SettingsWindow::Tab::profiles);
      }),
  };
  ViewActions& actions = windowContext_.actions;
  actions.thumbnails = &thumbnails_;
  actions.recentFiles = &recentFiles_;
  actions.files = &desktopFiles;
  actions.sidebar = SidebarActions{
      .spaceMenu = spaceMenu,
      .openCommandBar =
          [this, alive](sidebar::SidebarState& state, CommandBarTarget target) {
            if (alive) openCommandBar(state, target);
          },
      .addSplit =
          [this, alive](sidebar::SidebarState& state) {
            if (alive) addSplit(state);
          },
      .hideSidebar =
          onWindow([](AppDelegate& app, SidebarWindow& target) { app.toggleSidebar(&target, ToggleSource::button); }),
      .showLibrary =
          [this, alive](sidebar::SidebarState& state, LibraryRequest request) {
            if (alive) showLibrary(state, request);
          },
      .menuBar = [this, alive] { return alive ? menuBar().menu() : ui::Menu{}; },
  };
  actions.library = LibraryActions{
      .spaceMenu = spaceMenu,
      .showSettings = onWindow([](AppDelegate& app, SidebarWindow& target) { app.showSettings(target.state, std::nullopt); }),
      .showWelcome = welcome,
      .showLibrary = actions.sidebar.showLibrary,
  };
  actions.commandBar = CommandBarActions{
      .run =
          [this, alive](sidebar::SidebarState& state, const sidebar::CommandResult& result, CommandBarTarget target) {
            if (alive) runCommand(state, result, target);
          },
      .dismiss =
          [this, alive](sidebar::SidebarState& state) {
            if (!alive) return;
            if (SidebarWindow* window = windowOf(state); window && window->commandBar) window->commandBar->finish();
          },
  };
  actions.settings = SettingsActions{
      .showWelcome = welcome,
      .setPaused =
          [this, alive](PauseRequest request) {
            if (alive && pausing_.paused() != (request == PauseRequest::pause)) togglePause();
          },
  };
}

SidebarWindow* AppDelegate::windowOf(const sidebar::SidebarState& state) const {
  for (const std::shared_ptr<SidebarWindow>& window : windows()) {
    if (window->state.get() == &state) return window.get();
  }
  return nullptr;
}

void AppDelegate::wire(SidebarWindow& window) {
  wireState(window);
  wireCommandBar(window);
  wirePanel(window);
}

// --- The state's hooks --------------------------------------------------------------

void AppDelegate::wireState(SidebarWindow& window) {
  base::WeakPtr<AppDelegate> alive = weak();
  const WindowID id = window.id;
  // The hooks live in the state: holding it strongly would keep it forever.
  std::weak_ptr<sidebar::SidebarState> weakState = window.state;
  sidebar::SidebarState& state = *window.state;

  // The arrangement is written with the state, half a second after the last
  // change: written at every change, a burst of browser events (each page a
  // browser opens by itself is one) rewrote and synced the preferences file
  // as often, and the main thread stalled for minutes.
  state.onChange = [this, alive] {
    if (alive) scheduleSave();
  };
  state.onActivate = [this, alive, id](const sidebar::Node& node) {
    // A copy: the node may stand in the layout that opening changes.
    if (alive) openPage(id, sidebar::Node(node));
  };
  state.onCloseLive = [this, alive, weakState](const std::string& given) {
    std::shared_ptr<sidebar::SidebarState> owner = weakState.lock();
    if (!alive || !owner) return;
    const std::string key = given;
    (void)link_->send(BridgeCommand{BridgeCommand::Close{.key = key}}, activeState());
    if (std::optional<Change> change = sidebars_.model().closed(key, &owner->live())) {
      apply({*change});
      // The change may have closed this state's own window, in the middle of
      // the state's operation: the state lives on until that has ended.
      loop_.post([owner] {});
    }
  };
  state.onGo = [this, alive](const std::string& key, const std::string& url) {
    if (alive) (void)link_->send(BridgeCommand{BridgeCommand::Go{.key = key, .url = url}}, activeState());
  };
  state.onNavigate = [this, alive](const std::string& key, sidebar::NavAction action) {
    if (!alive) return;
    (void)link_->send(BridgeCommand{BridgeCommand::Navigate{.key = key, .action = action}}, activeState());
  };
  state.onDragStart = [this, alive, id](const std::string& node) {
    if (!alive) return;
    if (SidebarWindow* dragged = this->window(id)) {
      sidebars_.model().used(id, now());
      setActive(dragged);
    }
    startSplitDrag(node);
  };
  state.onRetile = [this, alive, id] {
    if (alive) placeBrowserWindows(this->window(id));
  };
}

LibraryWindow& AppDelegate::library() {
  if (!library_) {
    library_ = std::make_unique<LibraryWindow>(windowContext_, headless() ? Headless::yes : Headless::no);
  }
  return *library_;
}

void AppDelegate::showLibrary(sidebar::SidebarState& state, LibraryRequest request) {
  const bool open = request == LibraryRequest::toggle ? !state.libraryOpen() : request == LibraryRequest::open;
  SidebarWindow* target = windowOf(state);
  std::optional<sidebar::SidebarWindows::Window> entry =
      target ? sidebars_.model().window(target->id) : std::nullopt;
  if (!open || !target || !entry) {
    if (!state.libraryOpen()) return;
    state.setLibraryOpen(false);
    // Only the window the Library shows for closes it.
    if (library_ && (!library_->state() || library_->state().get() == &state)) library_->hide();
    return;
  }
  state.setLibraryOpen(true);
  sidebars_.model().used(target->id, now());
  setActive(target);
  std::shared_ptr<sidebar::SidebarState> previous = library_ ? library_->state() : nullptr;
  const base::Rect frame = entry->frame.united(sidebar::SidebarWindows::sidebarFrame(entry->frame));
  library().show(target->state, frame);
  // The window the Library showed for before no longer has it open, so its
  // button opens it again at the first press.
  if (previous && previous != target->state) previous->setLibraryOpen(false);
}

void AppDelegate::openPage(WindowID id, const sidebar::Node& node) {
  std::shared_ptr<SidebarWindow> target = held(window(id));
  if (!target || !node.url) return;
  TestRecorder::log("row-click", {{"sidebar", std::to_string(id)}, {"kind", std::string(kindName(node.kind))}});

  // The page leaves the window that showed it, which falls back to a page of
  // its own.
  if (std::optional<WindowID> previous = sidebars_.model().show(node.id, id)) {
    if (SidebarWindow* before = window(*previous)) before->state->fallBack(node.id, ownedBy(*previous));
  }
  sidebars_.model().used(id, now());
  setActive(target.get());

  std::optional<base::Rect> bounds = frameFor(node.id);
  // Recorded first, so the browser's report of it is not taken for a move.
  if (bounds) placements_.placed(node.id, appKitRect(*bounds), PagePlacements::Window::opening);
  BridgeCommand open{BridgeCommand::Open{.key = node.id, .url = *node.url, .bounds = bounds}};
  // The window is the active one now: its state decides where the page goes.
  if (link_->send(open, target->state.get())) return;

  // No browser took it: its Chrome profile starts and gets it on connecting.
  std::optional<std::string> extension = target->state->extensionIDOf(node.id);
  std::optional<std::string> chromeFolder;
  if (extension) {
    for (const sidebar::Profile& profile : target->state->profiles()) {
      if (profile.extensionID == extension) {
        chromeFolder = profile.chromeFolder;
        break;
      }
    }
  }
  link_->launchBrowser(open, extension, chromeFolder);
}

std::function<bool(const std::string&)> AppDelegate::ownedBy(WindowID id) const {
  base::WeakPtr<AppDelegate> alive = weak();
  return [this, alive, id](const std::string& key) {
    if (!alive) return false;
    auto owner = sidebars_.model().owner().find(key);
    return owner != sidebars_.model().owner().end() && owner->second == id;
  };
}

// --- The panel's hooks and notices -------------------------------------------------------

void AppDelegate::wirePanel(SidebarWindow& window) {
  base::WeakPtr<AppDelegate> alive = weak();
  const WindowID id = window.id;
  std::weak_ptr<sidebar::SidebarState> weakState = window.state;
  SidebarPanel& panel = window.panel();
  platform::Window& surface = panel.window();
  const WindowHost* host = &panel.host();

  panel.onUndo = [weakState] {
    if (auto state = weakState.lock()) state->undo();
  };
  // Ctrl+, opens the settings on the tab shown last, for this window's state.
  panel.onSettings = [this, alive, weakState] {
    if (!alive) return;
    if (auto state = weakState.lock()) showSettings(state, std::nullopt);
  };
  // The minimise button and key hide the sidebar instead.
  panel.onMinimize = [this, alive, id] {
    if (!alive) return;
    if (SidebarWindow* target = this->window(id)) toggleSidebar(target, ToggleSource::button);
  };

  // A left click into a panel that is not key makes it key: noted when the
  // button goes down (before the panel asks for the keyboard), so that the
  // key change it leads to counts as the user choosing this sidebar.
  auto clicked = std::make_shared<bool>(false);
  window.wiring.push_back(windowContext_.pressed.connect([clicked, host](const WindowHost& where) {
    if (&where == host) *clicked = !where.window().isKey();
  }));
  window.wiring.push_back(surface.input.connect([clicked](const platform::InputEvent& event) {
    const auto* pointer = std::get_if<platform::PointerEvent>(&event);
    if (pointer && pointer->kind == platform::PointerEvent::Kind::down && pointer->button != platform::MouseButton::left) {
      *clicked = false;
    }
  }));
  window.wiring.push_back(surface.keyChanged.connect([this, alive, id, clicked](bool isKey) {
    if (!alive) return;
    bool byClick = std::exchange(*clicked, false);
    if (isKey && byClick) {
      if (SidebarWindow* chosen = this->window(id)) {
        // Keyboard commands now act on this sidebar, not on a browser page.
        sidebars_.setFocusedPage(std::nullopt);
        sidebars_.model().used(id, now());
        setActive(chosen);
      }
    }
    refresh();
  }));

  // Closed by the user, or by anything but the window model's own changes.
  auto closing = [this, alive, id] {
    if (!alive || sidebars_.quitting() || sidebars_.removing(id)) return;
    if (SidebarWindow* closed = this->window(id)) closeSidebarWindow(closed);
  };
  window.wiring.push_back(surface.closeRequested.connect(closing));
  window.wiring.push_back(windowContext_.windowWillClose.connect([closing, host](const WindowHost& which) {
    if (&which == host) closing();
  }));

  // The browser focus of this sidebar's pages decides whether it shows.
  window.wiring.push_back(Watch::start(loop_, [weakState] {
    if (auto state = weakState.lock()) (void)state->ourWindowFocused();
  }, [this, alive] {
    if (alive) refresh();
  }));
}

}  // namespace app
