#pragma once

// A recording controller for the tests of views and windows: every intent a
// window's views raise through the actions (ViewActions.hpp) is written down
// as one line, in order ("openCommandBar newTab", "openFile /tmp/a.png"), and
// does nothing else ("copyText …" for the clipboard; "openFile …" and
// "revealFile …" for what its desktop files are asked). Its thumbnailer makes
// no thumbnails, so files show their icons; its user defaults live in a
// folder of its own, removed with it. Its recent files are listed at once,
// and arrive on the next turn of the context's loop (of its own loop when
// made without a context, which nothing runs: they never arrive).
//
//   actionsupport::RecordingController controller;
//   ui::TestHost host(controller.around(app::SidebarView{state.get()}), size);
//   ...
//   EXPECT_EQ(controller.calls, (std::vector<std::string>{"hideSidebar"}));

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Files/DesktopFiles.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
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
  // `view` with every kind's actions, the thumbnailer, the clipboard and
  // the user defaults set, as a window host sets them.
  ui::View around(ui::View view);
  // Fills the context's actions, and its user defaults when it has none,
  // for tests that make window hosts.
  void fill(app::WindowContext& context) {
    context.actions = actions();
    if (!context.defaults) context.defaults = defaults_.get();
  }
  // Settings services that record what is asked of them ("reveal /data",
  // "linkChromeFolder key folder", "setLoginEnabled on") and answer as a
  // computer with nothing set up would: no login item, nothing connected,
  // every file chooser cancelled.
  app::SettingsServices settingsServices();

  base::Defaults& defaults() { return *defaults_; }

 private:
  // A fresh folder under the temporary folder, removed with everything in it.
  struct Scratch {
    std::filesystem::path path;
    Scratch() {
      std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-actions-XXXXXX").string();
      if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };

  base::ManualRunLoop loop_;
  app::Thumbnailer thumbnails_;
  app::DesktopFiles files_{app::DesktopFiles::Calls{}};
  Scratch scratch_;
  std::unique_ptr<base::Defaults> defaults_;
  std::unique_ptr<app::RecentFilesScanner> recentFiles_ =
      std::make_unique<app::RecentFilesScanner>(loop_, base::OffLoopJobs::Running::atOnce);
};

namespace detail {

inline std::string nameOf(app::CommandBarTarget target) {
  return target == app::CommandBarTarget::newTab ? "newTab" : "currentTab";
}

inline std::string nameOf(app::LibraryRequest request) {
  switch (request) {
    case app::LibraryRequest::open:
      return "open";
    case app::LibraryRequest::close:
      return "close";
    case app::LibraryRequest::toggle:
      return "toggle";
  }
  return "?";
}

inline std::string nameOf(app::WelcomeExit exit) {
  return exit == app::WelcomeExit::toSettings ? "toSettings" : "toSidebar";
}

inline std::string nameOf(app::WhatsNewChoice choice) {
  return choice == app::WhatsNewChoice::tour ? "tour" : "dismiss";
}

// The page the onboarding's model stands on, by name.
inline std::string pageName(const app::OnboardingModel& model) {
  std::ostringstream out;
  out << model.flow().page;
  return out.str();
}

// The state's first Space's title, naming which state an intent was for.
inline std::string stateName(const sidebar::SidebarState& state) {
  const sidebar::Space* space = state.spaceAt(0);
  return space ? space->title : std::string("?");
}

}  // namespace detail

inline RecordingController::RecordingController()
    : thumbnails_(loop_, app::Thumbnailer::Decoding::immediate,
                  [](const std::string&, int) { return app::Thumbnailer::Image(); }),
      defaults_(std::make_unique<base::Defaults>("dev.drennick.quorvel", scratch_.path)) {}

inline app::ViewActions RecordingController::actions() {
  auto record = [this](std::string line) { calls.push_back(std::move(line)); };
  auto onState = [record](std::string what) {
    return [record, what](sidebar::SidebarState& state) { record(what + " " + detail::stateName(state)); };
  };
  const app::SpaceMenuActions spaceMenu{
      .manageSpaces = onState("manageSpaces"),
      .showProfileSettings = onState("showProfileSettings"),
  };
  auto showLibrary = [record](sidebar::SidebarState& state, app::LibraryRequest request) {
    record("showLibrary " + detail::nameOf(request) + " " + detail::stateName(state));
  };
  app::ViewActions actions;
  actions.thumbnails = &thumbnails_;
  actions.recentFiles = recentFiles_.get();
  actions.files = &files_;
  files_.setCalls(app::DesktopFiles::Calls{
      .open = [record](const std::filesystem::path& path) { record("openFile " + path.string()); return base::success(); },
      .reveal = [record](const std::filesystem::path& path) { record("revealFile " + path.string()); return base::success(); },
  });
  actions.sidebar = app::SidebarActions{
      .spaceMenu = spaceMenu,
      .openCommandBar =
          [record](sidebar::SidebarState& state, app::CommandBarTarget target) {
            record("openCommandBar " + detail::nameOf(target) + " " + detail::stateName(state));
          },
      .addSplit = onState("addSplit"),
      .hideSidebar = onState("hideSidebar"),
      .showLibrary = showLibrary,
      .menuBar = [this] { return menuBar; },
  };
  actions.library = app::LibraryActions{
      .spaceMenu = spaceMenu,
      .showSettings = onState("showSettings"),
      .showWelcome = onState("showWelcome"),
      .showLibrary = showLibrary,
  };
  actions.commandBar = app::CommandBarActions{
      .run =
          [record](sidebar::SidebarState& state, const sidebar::CommandResult& result, app::CommandBarTarget target) {
            record("runCommand " + result.id() + " " + detail::nameOf(target) + " " + detail::stateName(state));
          },
      .dismiss = onState("dismissCommandBar"),
  };
  actions.settings = app::SettingsActions{
      .showWelcome = onState("showWelcome"),
      .setPaused = [record](app::PauseRequest request) {
        record(request == app::PauseRequest::pause ? "setPaused pause" : "setPaused resume");
      },
  };
  // The onboarding's: each names the page the model stands on. The import
  // adds no Space, and a profile's key is its folder's, prefixed.
  auto onModel = [record](std::string what) {
    return [record, what](app::OnboardingModel& model) {
      record(what + " " + detail::pageName(model));
    };
  };
  actions.welcome = app::WelcomeActions{
      .addExtension = [record](const std::string& folder) { record("addExtension " + folder); },
      .allowSafari = onModel("allowSafari"),
      .applyChrome = onModel("applyChrome"),
      .importArc =
          [record](app::OnboardingModel& model, const sidebar::ArcImportPlan& plan) {
            record("importArc " + detail::pageName(model) + " " +
                   std::to_string(plan.selected().size()));
            return 0;
          },
      .pageChanged = onModel("pageChanged"),
      .finish =
          [record](app::OnboardingModel& model, app::WelcomeExit exit) {
            record("finish " + detail::nameOf(exit) + " " + detail::pageName(model));
          },
      .closed = onModel("closed"),
      .keyForFolder = [](const std::string& folder) { return "key-" + folder; },
      .whatsNew = [record](app::WhatsNewChoice choice) { record("whatsNew " + detail::nameOf(choice)); },
  };
  return actions;
}

inline app::SettingsServices RecordingController::settingsServices() {
  auto record = [this](std::string line) { calls.push_back(std::move(line)); };
  return app::SettingsServices{
      .defaults = defaults_.get(),
      .loginEnabled = [] { return false; },
      .setLoginEnabled =
          [record](bool on) {
            record(on ? "setLoginEnabled on" : "setLoginEnabled off");
            return base::Status::failure("no login item here");
          },
      .connected = [] { return std::set<std::string>{}; },
      .linkChromeFolder = [record](const std::string& key,
                                   const std::string& folder) { record("linkChromeFolder " + key + " " + folder); },
      .browsers = [] { return app::BrowserFacts{}; },
      .takenShortcuts = [] { return std::set<std::string>{}; },
      .arcFolder = [] { return std::filesystem::path(); },
      .reveal =
          [record](const std::filesystem::path& path) {
            record("reveal " + path.string());
            return base::success();
          },
      .chooseSaveFile =
          [record](const std::string& name, app::SettingsServices::SaveDone done) {
            record("chooseSaveFile " + name);
            done(std::optional<std::filesystem::path>());
          },
      .chooseOpenFile =
          [record](const std::string& title, const std::string&, app::SettingsServices::OpenDone done) {
            record("chooseOpenFile " + title);
            done(std::optional<std::filesystem::path>());
          },
  };
}

inline ui::View RecordingController::around(ui::View view) {
  const app::ViewActions all = actions();
  return view.environment<app::CopyTextKey>([this](const std::string& text) { calls.push_back("copyText " + text); })
      .environment<app::DefaultsKey>(defaults_.get())
      .environment<app::SidebarActionsKey>(all.sidebar)
      .environment<app::LibraryActionsKey>(all.library)
      .environment<app::SettingsActionsKey>(all.settings)
      .environment<app::CommandBarActionsKey>(all.commandBar)
      .environment<app::WelcomeActionsKey>(all.welcome)
      .environment<app::ThumbnailerKey>(all.thumbnails)
      .environment<app::RecentFilesScannerKey>(all.recentFiles)
      .environment<app::DesktopFilesKey>(all.files);
}

}  // namespace actionsupport
