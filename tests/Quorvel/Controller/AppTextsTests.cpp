// Every window a user can open, built as the running application builds it
// on a machine with only Chromium: each welcome page, the What's New card,
// each settings page, each Library section and the sidebar's menus. No text
// they draw, show on hover or give to a screen reader speaks of another
// desktop (its name, its file manager, its settings, its Dock, Safari), and
// no key is written with another desktop's symbols.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Library/LibrarySection.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "Quorvel/Controller/SpaceCommands.hpp"
#include "UI/MenuSession.hpp"
#include "UI/Presenter.hpp"

namespace {

namespace fs = std::filesystem;
using app::AppDelegate;
using sidebar::OnboardingPage;
using testsupport::AppHarness;

constexpr const char* chromium = "chromium/Default";

// Words and key symbols of another desktop.
const std::regex& foreign() {
  static const std::regex pattern(
      "\\bMac\\b|macOS|Finder|System Settings|Automation|\\bDock\\b|Safari|\u2318|\u2325|\u2303|\u21e7");
  return pattern;
}

class Texts {
 public:
  // Every text of every window open now, each once: a window out of sight
  // (the headless ones) builds what changed only when asked.
  void collectWindows(AppHarness& harness) {
    harness.loop.runPending();
    for (app::WindowHost* host : harness.app->windowContext().hosts()) collect(host->host().layout(), host->title());
  }
  void collectMenu(const std::vector<ui::MenuItem>& items, const std::string& where) {
    for (const ui::MenuItem& item : items) {
      add(item.title, where);
      if (item.shortcut) add(base::describe(*item.shortcut), where);
      collectMenu(item.children, where + " › " + item.title);
    }
  }

  // The texts of another desktop, with the window they were seen in.
  std::vector<std::string> offending() const {
    std::vector<std::string> found;
    for (const auto& [text, where] : seen_) {
      if (std::regex_search(text, foreign())) found.push_back(where + ": " + text);
    }
    return found;
  }
  bool saw(const std::string& text) const { return seen_.contains(text); }
  std::size_t size() const { return seen_.size(); }

 private:
  void add(std::string_view text, const std::string& where) {
    if (!text.empty()) seen_.emplace(std::string(text), where);
  }
  void collect(const ui::Node& node, const std::string& where) {
    add(node.text(), where);
    add(node.help(), where);
    add(node.accessibilityLabel(), where);
    for (const auto& child : node.children()) collect(*child, where);
  }

  std::map<std::string, std::string> seen_;
};

// A machine with Chromium's one profile and Arc's files in the known folder.
AppDelegate& launchWithChromium(AppHarness& harness) {
  sidebar::SavedState saved = testsupport::stateWithSpaces({{"Work", chromium}, {"Play", chromium}}, {"T1", "T2"});
  saved.layout.profiles = std::vector<sidebar::Profile>{
      {.key = chromium, .name = "Person 1", .browser = "chrome", .chromeFolder = chromium}};
  harness.writeSaved(saved);
  const fs::path fixture = fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc/full";
  for (const auto& entry : fs::directory_iterator(fixture)) fs::copy_file(entry.path(), harness.arc() / entry.path().filename());
  AppDelegate& app = harness.launch();
  app.welcome().chrome.installed = [] { return true; };
  app.welcome().chrome.running = [] { return true; };
  app.welcome().chrome.profiles = [] {
    return std::vector<app::ChromeProfiles::Info>{{.folder = chromium, .name = "Person 1", .browser = "chromium"}};
  };
  app.welcome().chrome.folders = [] { return std::map<std::string, std::string>{}; };
  return app;
}

void rightClick(AppHarness& harness, app::WindowHost& panel, base::Point at) {
  for (auto kind : {platform::PointerEvent::Kind::down, platform::PointerEvent::Kind::up}) {
    harness.system.send(panel.window(),
                        platform::PointerEvent{.kind = kind, .location = at, .button = platform::MouseButton::right});
  }
  harness.loop.runPending();
}

std::optional<base::Rect> frameOfText(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return node.frame();
  for (const auto& child : node.children()) {
    if (auto found = frameOfText(*child, text)) return found;
  }
  return std::nullopt;
}

TEST(AppTexts, EveryWindowSpeaksOfThisDesktopAndWritesKeysOneWay) {
  AppHarness harness;
  AppDelegate& app = launchWithChromium(harness);
  Texts texts;

  // The welcome flow, page by page, and the Arc page's other states.
  app.openWelcome(OnboardingPage::welcome);
  std::shared_ptr<app::OnboardingModel> model = app.welcome().window().model();
  ASSERT_TRUE(model);
  const std::vector<OnboardingPage> pages = model->flow().pages;
  EXPECT_EQ(std::ranges::find(pages, OnboardingPage::safari), pages.end());
  EXPECT_NE(std::ranges::find(pages, OnboardingPage::arc), pages.end()) << "Arc's files are in the known folder";
  for (OnboardingPage page : pages) {
    model->moveFlow(app.welcome().actions(), [page](sidebar::Onboarding& flow) { flow.go(page); });
    harness.loop.advance(1.5);  // the demonstrations under way
    texts.collectWindows(harness);
    if (page == OnboardingPage::arc) {
      model->setArcChoice(app::OnboardingModel::ArcChoice::choose);
      texts.collectWindows(harness);
    }
  }
  model->moveFlow(app.welcome().actions(), [](sidebar::Onboarding& flow) { flow.go(OnboardingPage::arc); });
  model->primary(app.welcome().actions());
  model->moveFlow(app.welcome().actions(), [](sidebar::Onboarding& flow) { flow.go(OnboardingPage::done); });
  texts.collectWindows(harness);
  EXPECT_TRUE(texts.saw("Pause any time with Ctrl+Alt+Super+S"));
  EXPECT_TRUE(texts.saw("Chromium"));
  EXPECT_TRUE(texts.saw("Show and hide with Ctrl+S"));

  // What's New.
  app.welcome().window().showWhatsNew();
  texts.collectWindows(harness);

  // Settings, every page, and the rule editor.
  for (const app::SettingsWindow::TabInfo& info : app::SettingsWindow::tabs) {
    app.showSettings(info.tab);
    texts.collectWindows(harness);
  }
  app.settingsWindow()->model().setShowATC(true);
  texts.collectWindows(harness);
  app.settingsWindow()->model().setShowATC(false);

  // The Library, every section.
  for (app::LibrarySection section : app::allLibrarySections) {
    app.openLibrary(*app.windows().front()->state, section);
    texts.collectWindows(harness);
  }

  // The sidebar's menus: a tab's, a Space's and the list's (the menu bar's).
  app::WindowHost& panel = app.windows().front()->panel().host();
  harness.loop.runPending();
  const ui::Node& layout = panel.host().layout();
  const base::Rect tab = frameOfText(layout, "T1").value_or(base::Rect{});
  const std::vector<base::Point> places{tab.center(), frameOfText(layout, "Work").value_or(base::Rect{}).center(),
                                        {tab.midX(), tab.maxY() + 200}};
  for (base::Point at : places) {
    rightClick(harness, panel, at);
    if (const std::shared_ptr<ui::MenuSession>& session = panel.host().presenter().menu()) {
      texts.collectMenu(session->items(0), "menu");
    }
    texts.collectWindows(harness);
  }
  texts.collectMenu(app.menuBar().menu().items, "menu bar");

  EXPECT_GT(texts.size(), 200u) << "the windows were built";
  EXPECT_TRUE(texts.saw("Ctrl+Shift+L")) << "the menus write chords by name";
  EXPECT_EQ(texts.offending(), std::vector<std::string>{});
}

}  // namespace
