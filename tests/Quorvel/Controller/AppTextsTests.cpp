// Every window a user can open, built as the running application builds it
// on a machine with only Chromium: each welcome page, the What's New card,
// each settings page, each Library section and the sidebar's menus. No text
// they draw, show on hover or give to a screen reader speaks of another
// desktop (its name, its file manager, its settings, its Dock, Safari), and
// no key is written with another desktop's symbols. The same windows on a
// machine with only Google Chrome and on one with no browser: each names the
// browser installed, each count agrees with its noun and with its list.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "Base/Check.hpp"
#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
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
using testsupport::welcomeOf;
using testsupport::settingsWindowOf;
using testsupport::contextOf;

constexpr const char* chromium = "chromium/Default";

// Words and key symbols of another desktop.
const std::regex& foreign() {
  static const std::regex pattern(
      "\\bMac\\b|macOS|Finder|System Settings|Automation|\\bDock\\b|Safari|\\b(Command|Option|Control) [A-Z0-9]\\b|"
      "\u2318|\u2325|\u2303|\u21e7");
  return pattern;
}

class Texts {
 public:
  // Every text of every window open now, each once: a window out of sight
  // (the headless ones) builds what changed only when asked.
  void collectWindows(AppHarness& harness) {
    // A window rebuilds on its next frame.
    harness.loop.runPending();
    harness.loop.advance(0.05);
    harness.loop.runPending();
    for (app::WindowHost* host : contextOf(*harness.app).hosts()) collect(host->host().layout(), host->title());
  }
  void collectMenu(const std::vector<ui::MenuItem>& items, const std::string& where) {
    for (const ui::MenuItem& item : items) {
      add(item.title, where);
      if (item.shortcut) add(base::describe(*item.shortcut), where);
      collectMenu(item.children, where + " › " + item.title);
    }
  }

  // The texts `pattern` finds, with the window they were seen in.
  std::vector<std::string> matching(const std::regex& pattern) const {
    std::vector<std::string> found;
    for (const auto& [text, where] : seen_) {
      if (std::regex_search(text, pattern)) found.push_back(where + ": " + text);
    }
    return found;
  }
  bool saw(const std::string& text) const { return seen_.contains(text); }
  // Whether a text holding `part` was seen.
  bool sawPart(const std::string& part) const {
    return std::ranges::any_of(seen_, [&](const auto& entry) { return entry.first.find(part) != std::string::npos; });
  }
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

// What is installed on the machine a test launches on.
struct Machine {
  const char* what;
  // The browsers on PATH; none means no browser at all.
  std::vector<const char*> browsers;
  // The profile the browser lists and the sidebar is linked to.
  const char* folder = nullptr;
};

const Machine chromiumOnly{"Chromium only", {"chromium"}, chromium};
const Machine chromeOnly{"Google Chrome only", {"google-chrome"}, "Default"};
const Machine noBrowser{"no browser", {}, nullptr};

// A machine with the browsers of `machine`, their one profile and Arc's files
// in the known folder.
AppDelegate& launchOn(AppHarness& harness, const Machine& machine) {
  const std::string key = machine.folder ? machine.folder : "Default";
  sidebar::SavedState saved = testsupport::stateWithSpaces({{"Work", key}, {"Play", key}}, {"T1", "T2"});
  if (machine.folder) {
    saved.layout.profiles = std::vector<sidebar::Profile>{
        {.key = key, .name = "Person 1", .browser = "chrome", .chromeFolder = machine.folder}};
  }
  harness.writeSaved(saved);
  const fs::path fixture = fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc/full";
  for (const auto& entry : fs::directory_iterator(fixture)) fs::copy_file(entry.path(), harness.arc() / entry.path().filename());
  AppDelegate& app = harness.launch();
  std::vector<const app::ChromeProfiles::Browser*> browsers;
  for (const char* id : machine.browsers) browsers.push_back(app::ChromeProfiles::browserWithId(id));
  const bool installed = !browsers.empty();
  welcomeOf(app).chrome.installed = [installed] { return installed; };
  welcomeOf(app).chrome.browsers = [browsers] { return browsers; };
  welcomeOf(app).chrome.running = [installed] { return installed; };
  const std::string folder = machine.folder ? machine.folder : "";
  const std::string browser = installed ? machine.browsers.front() : "";
  welcomeOf(app).chrome.profiles = [folder, browser] {
    if (folder.empty()) return std::vector<app::ChromeProfiles::Info>{};
    return std::vector<app::ChromeProfiles::Info>{{.folder = folder, .name = "Person 1", .browser = browser}};
  };
  welcomeOf(app).chrome.folders = [] { return std::map<std::string, std::string>{}; };
  return app;
}

AppDelegate& launchWithChromium(AppHarness& harness) { return launchOn(harness, chromiumOnly); }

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

// The ticked rows of the Chrome page against the count its button gives.
std::string chromePageCount(AppHarness& harness) {
  std::size_t ticked = 0;
  std::optional<std::string> button;
  std::function<void(const ui::Node&)> visit = [&](const ui::Node& node) {
    if (node.accessibilityLabel().starts_with("Use ") &&
        ui::contains(node.accessibilityTraits(), ui::AccessibilityTraits::selected)) {
      ++ticked;
    }
    if (node.text() == "Use this profile") button = "1";
    if (node.text().starts_with("Use these ")) button = node.text().substr(10, node.text().find(' ', 10) - 10);
    for (const auto& child : node.children()) visit(*child);
  };
  for (app::WindowHost* host : contextOf(*harness.app).hosts()) {
    if (const ui::Node* tree = host->host().tree()) visit(*tree);
  }
  if (!button) return "no button with a count";
  return *button == std::to_string(ticked) ? std::string() : "button " + *button + ", ticked " + std::to_string(ticked);
}

// Every window of the application, built as it builds them: each welcome
// page (the Arc page's other states too), What's New, each settings page,
// each Library section and the sidebar's menus.
Texts walkEverything(AppHarness& harness, AppDelegate& app, std::vector<std::string>& countFaults) {
  Texts texts;
  app.openWelcome(OnboardingPage::welcome);
  std::shared_ptr<app::OnboardingModel> model = welcomeOf(app).window().model();
  QV_CHECK(model != nullptr);
  const std::vector<OnboardingPage> pages = model->flow().pages;
  for (OnboardingPage page : pages) {
    model->moveFlow(welcomeOf(app).actions(), [page](sidebar::Onboarding& flow) { flow.go(page); });
    harness.loop.advance(1.5);  // the demonstrations under way
    texts.collectWindows(harness);
    if (page == OnboardingPage::chrome) {
      if (std::string fault = chromePageCount(harness); !fault.empty()) countFaults.push_back("Chrome page: " + fault);
    }
    if (page == OnboardingPage::arc) {
      model->setArcChoice(app::OnboardingModel::ArcChoice::choose);
      texts.collectWindows(harness);
    }
  }
  model->moveFlow(welcomeOf(app).actions(), [](sidebar::Onboarding& flow) { flow.go(OnboardingPage::arc); });
  model->primary(welcomeOf(app).actions());
  model->moveFlow(welcomeOf(app).actions(), [](sidebar::Onboarding& flow) { flow.go(OnboardingPage::done); });
  texts.collectWindows(harness);

  welcomeOf(app).window().showWhatsNew(app::ChromeProfiles::soleBrowserName(welcomeOf(app).chrome.browsers()));
  texts.collectWindows(harness);

  for (const app::SettingsWindow::TabInfo& info : app::SettingsWindow::tabs) {
    app.showSettings(info.tab);
    texts.collectWindows(harness);
  }
  settingsWindowOf(app)->model().setShowATC(true);
  texts.collectWindows(harness);
  settingsWindowOf(app)->model().setShowATC(false);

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
  return texts;
}

TEST(AppTexts, EveryWindowSpeaksOfThisDesktopAndWritesKeysOneWay) {
  AppHarness harness;
  AppDelegate& app = launchWithChromium(harness);
  std::vector<std::string> countFaults;
  const Texts texts = walkEverything(harness, app, countFaults);
  EXPECT_TRUE(texts.saw("Pause any time with Ctrl+Alt+Super+S"));
  EXPECT_TRUE(texts.saw("Chromium"));
  EXPECT_TRUE(texts.saw("Show and hide with Ctrl+S"));
  EXPECT_GT(texts.size(), 200u) << "the windows were built";
  EXPECT_TRUE(texts.saw("Ctrl+Shift+L")) << "the menus write chords by name";
  EXPECT_EQ(texts.matching(foreign()), std::vector<std::string>{});
}

// Each count agrees with its noun ("1 tab", "2 tabs"), and the counts of the
// Chrome page with the rows it ticks; each text names the browser that is
// installed, "your browser" where more than one would do, and says how to
// get one where there is none.
TEST(AppTexts, CountsMatchTheListsAndTheBrowserNamedIsTheOneInstalled) {
  static const std::regex wrongCount("(^|[^0-9.,])1 (tabs|Spaces|folders|favorites|profiles|link rules|files)\\b|\\(s\\)");
  static const std::regex anyChrome("\\bChrome\\b");
  static const std::regex anyChromium("\\bChromium\\b");
  static const std::regex deadEnd("add it in Settings");
  struct Case {
    const Machine& machine;
    std::vector<std::string> mustSee;
    const std::regex* mustNotSay;
  };
  const Case cases[] = {
      {chromiumOnly, {"Chromium", "Your Chromium profiles", "1 Chromium profile", "Browser profile"}, &anyChrome},
      {chromeOnly, {"Google Chrome", "Your Google Chrome profiles", "1 Google Chrome profile"}, &anyChromium},
      {noBrowser,
       {"Chromium or Google Chrome", "No browser yet: install Chromium (apt install chromium) to open your pages"},
       &deadEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine.what);
    AppHarness harness;
    AppDelegate& app = launchOn(harness, c.machine);
    std::vector<std::string> countFaults;
    const Texts texts = walkEverything(harness, app, countFaults);
    EXPECT_EQ(countFaults, std::vector<std::string>{});
    EXPECT_EQ(texts.matching(wrongCount), std::vector<std::string>{});
    EXPECT_EQ(texts.matching(*c.mustNotSay), std::vector<std::string>{});
    EXPECT_EQ(texts.matching(deadEnd), std::vector<std::string>{});
    for (const std::string& text : c.mustSee) EXPECT_TRUE(texts.saw(text) || texts.sawPart(text)) << text;
  }
}

// A Chromium never started lists no profile: the welcome offers its default
// profile, and Settings › Profiles offers the same one, so a sidebar bound to
// it shows it in its "Browser profile" menu instead of a blank.
TEST(AppTexts, ANeverStartedBrowsersDefaultProfileIsOfferedInSettingsAsInTheWelcome) {
  AppHarness harness;
  AppDelegate& app = launchWithChromium(harness);
  welcomeOf(app).chrome.profiles = [] { return std::vector<app::ChromeProfiles::Info>{}; };
  app.showSettings(app::SettingsTab::profiles);
  harness.loop.runPending();
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(testsupport::settingsWindowOf(app)->model().browsers().profiles, (Pairs{{chromium, "Chromium"}}));

  welcomeOf(app).chrome.installed = [] { return false; };
  welcomeOf(app).chrome.browsers = [] { return std::vector<const app::ChromeProfiles::Browser*>{}; };
  app.showSettings(app::SettingsTab::general);
  app.showSettings(app::SettingsTab::profiles);
  harness.loop.runPending();
  EXPECT_EQ(testsupport::settingsWindowOf(app)->model().browsers().profiles, Pairs{}) << "no browser, nothing to bind to";
}

}  // namespace
