#pragma once

// A recording controller for the tests of views and windows: every intent a
// window's views raise through the actions (ViewActions.hpp) is written down
// as one line, in order ("openCommandBar newTab", "openFile /tmp/a.png"), and
// does nothing else. Its thumbnailer makes no thumbnails, so files show their
// icons. Its recent files are listed at once, and arrive on the next turn of
// the context's loop (of its own loop when made without a context, which
// nothing runs: they never arrive).
//
//   actionsupport::RecordingController controller;
//   ui::TestHost host(controller.around(app::SidebarView{state.get()}), size);
//   ...
//   EXPECT_EQ(controller.calls, (std::vector<std::string>{"hideSidebar"}));

#include <memory>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/View.hpp"

namespace actionsupport {

class RecordingController {
 public:
  RecordingController();
  // Fills the context's actions at once, for tests that make window hosts.
  explicit RecordingController(app::WindowContext& context) : RecordingController() {
    recentFiles_ = std::make_unique<app::RecentFilesScanner>(context.loop, base::OffLoopJobs::Running::atOnce);
    fill(context);
  }
  RecordingController(const RecordingController&) = delete;
  RecordingController& operator=(const RecordingController&) = delete;

  // What the views asked for, one line each.
  std::vector<std::string> calls;
  // What the sidebar's context menu offers as the menu bar.
  ui::Menu menuBar{{ui::MenuItem::command("Menu Bar Item")}};

  // Actions that record into `calls` (they hold this controller).
  app::ViewActions actions();
  // `view` with every kind's actions and the thumbnailer set, as a window
  // host sets them.
  ui::View around(ui::View view);
  // Fills the context's actions, for tests that make window hosts.
  void fill(app::WindowContext& context) { context.actions = actions(); }

 private:
  base::ManualRunLoop loop_;
  app::Thumbnailer thumbnails_;
  std::unique_ptr<app::RecentFilesScanner> recentFiles_ =
      std::make_unique<app::RecentFilesScanner>(loop_, base::OffLoopJobs::Running::atOnce);
};

namespace detail {

inline std::string nameOf(app::CommandBarTarget target) {
  return target == app::CommandBarTarget::newTab ? "newTab" : "currentTab";
}

// The state's first Space's title, naming which state an intent was for.
inline std::string stateName(const sidebar::SidebarState& state) {
  const sidebar::Space* space = state.spaceAt(0);
  return space ? space->title : std::string("?");
}

}  // namespace detail

inline RecordingController::RecordingController()
    : thumbnails_(loop_, app::Thumbnailer::Decoding::immediate,
                  [](const std::string&, int) { return app::Thumbnailer::Image(); }) {}

inline app::ViewActions RecordingController::actions() {
  auto record = [this](std::string line) { calls.push_back(std::move(line)); };
  auto onState = [record](std::string what) {
    return [record, what](sidebar::SidebarState& state) { record(what + " " + detail::stateName(state)); };
  };
  const app::SpaceMenuActions spaceMenu{
      .manageSpaces = onState("manageSpaces"),
      .showProfileSettings = onState("showProfileSettings"),
  };
  app::ViewActions actions;
  actions.thumbnails = &thumbnails_;
  actions.recentFiles = recentFiles_.get();
  actions.sidebar = app::SidebarActions{
      .spaceMenu = spaceMenu,
      .openCommandBar =
          [record](sidebar::SidebarState& state, app::CommandBarTarget target) {
            record("openCommandBar " + detail::nameOf(target) + " " + detail::stateName(state));
          },
      .addSplit = onState("addSplit"),
      .hideSidebar = onState("hideSidebar"),
      .openFile = [record](const std::string& path) { record("openFile " + path); },
      .menuBar = [this] { return menuBar; },
  };
  actions.library = app::LibraryActions{
      .spaceMenu = spaceMenu,
      .showSettings = onState("showSettings"),
      .showWelcome = onState("showWelcome"),
  };
  actions.settings = app::SettingsActions{
      .showWelcome = onState("showWelcome"),
      .setPaused = [record](app::PauseRequest request) {
        record(request == app::PauseRequest::pause ? "setPaused pause" : "setPaused resume");
      },
  };
  return actions;
}

inline ui::View RecordingController::around(ui::View view) {
  const app::ViewActions all = actions();
  return view.environment<app::SidebarActionsKey>(all.sidebar)
      .environment<app::LibraryActionsKey>(all.library)
      .environment<app::SettingsActionsKey>(all.settings)
      .environment<app::ThumbnailerKey>(all.thumbnails)
      .environment<app::RecentFilesScannerKey>(all.recentFiles);
}

}  // namespace actionsupport
