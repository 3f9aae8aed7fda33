// The running application beside Debian's Chromium (with a window, on the
// Xvfb and openbox of scripts/with-x11) and the test extension: a page that
// Chromium opened by itself shows as a row in the sidebar panel, read back
// from the screen against the sidebar view painted over the saved state,
// and a real click on a row brings that row's page to the front, beside the
// panel. Pausing and resuming leave every page's window where it was, to the
// pixel, with the sidebar's keys still the sidebar's; Ctrl+W archives the
// front page and Ctrl+Shift+T brings it back as the sidebar's own row. Every
// wait polls with a bound; Chromium and the application are ended by their
// process ids.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/AppRun.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Support/AppProcess.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/SidebarPicture.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* chromium = "/usr/lib/chromium/chromium";
constexpr auto patience = 60s;

constexpr const char* savedId = "0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E60";
constexpr const char* savedTitle = "Saved page";
constexpr const char* savedPage = "data:text/html,<title>Saved page</title><p>kept in the sidebar";
constexpr const char* madeTitle = "Made in Chromium";
// The test extension adopts a page the browser opened by itself when its
// address ends in "#adopt".
constexpr const char* madePage = "data:text/html,<title>Made in Chromium</title><p>opened by the browser#adopt";

// Three saved pages of the Home Space, the first selected, and a page of
// Chromium's own that is no page of the sidebar's.
struct SavedPage {
  const char* id;
  const char* title;
  const char* url;
};
constexpr SavedPage savedPages[] = {
    {"0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E61", "Page one", "data:text/html,<title>Page one</title><p>one"},
    {"0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E62", "Page two", "data:text/html,<title>Page two</title><p>two"},
    {"0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E63", "Page three", "data:text/html,<title>Page three</title><p>three"},
};
constexpr const char* ownTitle = "Chromium's own";
constexpr const char* ownPage = "data:text/html,<title>Chromium's own</title><p>no page of the sidebar";

sidebar::SavedState threePages() {
  sidebar::SavedState saved = e2e::homeWithTab(savedPages[0].id, savedPages[0].title, savedPages[0].url);
  for (const SavedPage& page : std::span(savedPages).subspan(1)) {
    saved.layout.spaces[0].today.push_back(
        sidebar::Node{.id = page.id, .kind = sidebar::Node::Kind::tab, .title = page.title, .url = page.url});
  }
  return saved;
}

// The built host for the test extension, found through the user-data
// folder's NativeMessagingHosts (the only place Chromium started with
// --user-data-dir looks).
void prepareUserData(const fs::path& userData) {
  fs::create_directories(userData / "NativeMessagingHosts");
  std::ofstream(userData / "NativeMessagingHosts" / "dev.drennick.bridge.json")
      << R"({"name":"dev.drennick.bridge","description":"Quorvel bridge","type":"stdio",)"
      << R"("path":")" << TAVELIN_PATH << R"(","allowed_origins":["chrome-extension://)" << TEST_EXTENSION_ID
      << R"(/"]})";
}

class SidebarWithChromiumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(chromium)) GTEST_SKIP() << "Chromium is not installed";
    if (!fs::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    ASSERT_TRUE(look.connected());
  }

  // The application on the display (not headless), over the saved state.
  void startApplication() { startApplication(e2e::homeWithTab(savedId, savedTitle, savedPage)); }
  void startApplication(const sidebar::SavedState& saved) {
    app.save(saved);
    testsupport::finishOnboarding(app.config());
    application = std::make_unique<testsupport::AppProcess>(
        testsupport::AppProcess::Variables{
            {"SIDEBAR_DATA_DIR", app.data().string()},
            {"SIDEBAR_CHROME_DIR", (folder / "chrome").string()},
            {"SIDEBAR_IMPORT_DIR", (folder / "arc").string()},
            {"SIDEBAR_BROWSER_APP", "/bin/true"},
            {"XDG_CONFIG_HOME", app.config().string()},
            {"HOME", folder.path().string()},
        },
        app.log(), testsupport::AppProcess::Display::kept);
    ASSERT_TRUE(application->started());
    testsupport::WindowGeometry seen;
    bool shown = testsupport::pollUntil(
        [&] {
          if (!application->running()) return true;
          for (Window window : look.shownBy(application->pid())) {
            seen = look.geometry(window);
            if (seen.viewable && seen.x == 0 && seen.width == 257) return true;
          }
          return false;
        },
        patience);
    ASSERT_TRUE(shown && application->running() && seen.width == 257) << seen << "\n" << app.logText();
    geometry.height = seen.height;
  }

  // Chromium with a window, the test extension and its first page; in a
  // process group of its own, ended with all its helpers by its id.
  void startChromium(const std::string& firstPage) {
    prepareUserData(folder / "u");
    browser = std::make_unique<testsupport::ChildProcess>(testsupport::ChildProcess::Options{
        .arguments = {chromium, "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
                      "--password-store=basic", "--user-data-dir=" + (folder / "u").string(),
                      "--load-extension=" TEST_EXTENSION_DIR,
                      "--disable-features=DisableLoadExtensionCommandLineSwitch", firstPage},
        .environment = testsupport::environmentWith({{"SIDEBAR_DATA_DIR", app.data().string()}}),
        .log = folder / "chromium.log",
        .bothOutputs = true,
        .ownGroup = true,
    });
    ASSERT_TRUE(browser->started());
  }

  // The id of the saved tab titled `title`, once the application has saved
  // one (bounded).
  std::optional<std::string> savedTabTitled(const std::string& title) {
    std::optional<std::string> id;
    testsupport::pollUntil(
        [&] {
          auto loaded = app.store().load();
          if (!loaded.ok() || !loaded.value()) return false;
          for (const sidebar::Space& space : loaded.value()->layout.spaces) {
            for (const sidebar::Node& node : space.today) {
              if (node.title == title) id = node.id;
            }
          }
          return id.has_value();
        },
        patience);
    return id;
  }

  // Where the view over the saved state shows `title`, once the panel shows
  // that text there too (bounded); the last screenshot is kept in the build
  // folder. The text alone is compared: which row is highlighted as
  // selected is not the question here.
  std::optional<base::Rect> shownInPanel(const std::string& title) {
    std::optional<sidebar::SavedState> saved = app.saved();
    if (!saved) return std::nullopt;
    testsupport::SidebarPicture picture(*saved, {257, geometry.height});
    const ui::Node* text = picture.host().findText(title);
    EXPECT_NE(text, nullptr) << title << " has no row in the view";
    if (text == nullptr) return std::nullopt;
    const base::Rect where = text->frame();
    const ui::Bitmap reference = picture.render();
    std::optional<ui::Bitmap> shot;
    bool same = testsupport::pollUntil(
        [&] {
          shot = look.screenshot(0, 0, 257, static_cast<int>(geometry.height));
          return testsupport::differingInk(*shot, reference, where) <= 8;
        },
        patience);
    (void)shot->writePng(viewsupport::pngPath("SidebarWithChromium.png"));
    (void)reference.writePng(viewsupport::pngPath("SidebarWithChromium-expected.png"));
    EXPECT_TRUE(same) << title << " is not shown at " << where.x() << "," << where.y();
    if (same) return where;
    return std::nullopt;
  }

  // Whether the front window is Chromium's window of the page titled
  // `title`, standing right of the panel (bounded).
  ::testing::AssertionResult inFrontBesideThePanel(const std::string& title) {
    std::string seenTitle;
    testsupport::WindowGeometry seen;
    bool found = testsupport::pollUntil(
        [&] {
          Window active = look.activeWindow();
          if (active == 0) return false;
          seenTitle = look.title(active);
          seen = look.geometry(active);
          return seenTitle.starts_with(title) && seen.viewable && seen.x >= 257 && seen.x <= 270 && seen.y <= 40;
        },
        patience);
    if (found) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the front window: \"" << seenTitle << "\" " << seen;
  }

  // Where the sidebar's panel and every window of the sidebar's pages (the
  // browser's popups, not its own window, which shows a page as a tab while
  // paused) stand, each with and without the window manager's frame, one
  // line each in the order of the saved pages; a page without a window is
  // left out.
  std::string arrangement() {
    std::ostringstream text;
    for (Window window : look.shownBy(application->pid())) {
      testsupport::WindowGeometry seen = look.geometry(window);
      if (seen.x == 0 && seen.width == 257) text << "panel: " << seen << "\n";
    }
    for (const SavedPage& page : savedPages) {
      for (Window window : look.shownBy(browser->pid())) {
        if (!look.title(window).starts_with(page.title) || look.role(window) != "pop-up") continue;
        text << page.title << ": " << look.geometry(window) << " framed " << look.framed(window) << "\n";
      }
    }
    return text.str();
  }

  // The arrangement once it has stood still for 1.5 s (bounded): windows
  // the browser has just placed may still be moved by their echo.
  std::string settledArrangement() {
    std::string last = arrangement();
    auto since = std::chrono::steady_clock::now();
    testsupport::pollUntil(
        [&] {
          std::string now = arrangement();
          if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - since > 1500ms;
        },
        patience);
    return last;
  }

  // The saved pages opened one by one with a click on their rows; the last
  // one ends in front.
  void openSavedPages() {
    for (const SavedPage& page : savedPages) {
      std::optional<base::Rect> row = shownInPanel(page.title);
      ASSERT_TRUE(row) << logs();
      click(row->center());
      if (HasFatalFailure()) return;
      ASSERT_TRUE(inFrontBesideThePanel(page.title)) << "after a click on the row of " << page.title << "\n" << logs();
    }
  }

  // The application on the three saved pages beside Chromium, each page
  // opened with a click on its row.
  void startWithSavedPagesOpen() {
    startApplication(threePages());
    if (HasFatalFailure()) return;
    startChromium(ownPage);
    if (HasFatalFailure()) return;
    openSavedPages();
  }

  // Whether the keyboard is the sidebar's: with its panel or one of its
  // pages' windows, not Chromium's own window (bounded).
  ::testing::AssertionResult keyboardOurs() {
    std::string seenTitle;
    bool ours = testsupport::pollUntil(
        [&] {
          // The panel is no window the window manager makes active: it
          // takes the input focus itself.
          const Window focus = look.inputFocus();
          for (Window window : look.shownBy(application->pid())) {
            if (window == focus) return true;
          }
          seenTitle = look.title(look.activeWindow());
          for (const SavedPage& page : savedPages) {
            if (seenTitle.starts_with(page.title)) return true;
          }
          return false;
        },
        10s);
    if (ours) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the keyboard is with \"" << seenTitle << "\"";
  }

  // How many of Chromium's windows show a title starting with `title`, and
  // the titles of all of them, for a failure's message.
  int chromiumWindowsTitled(const std::string& title) {
    int count = 0;
    for (Window window : look.shownBy(browser->pid())) count += look.title(window).starts_with(title) ? 1 : 0;
    return count;
  }
  std::string chromiumWindows() {
    std::string text = "Chromium's windows:";
    for (Window window : look.shownBy(browser->pid())) {
      text += " \"" + look.title(window) + "\" (" + look.role(window) + ")";
    }
    return text + "\n";
  }

  // Whether the saved Home Space lists a tab titled `title` (read now).
  bool savedInToday(const std::string& title) {
    auto loaded = app.store().load();
    if (!loaded.ok() || !loaded.value()) return false;
    for (const sidebar::Node& node : loaded.value()->layout.spaces[0].today) {
      if (node.title == title) return true;
    }
    return false;
  }

  void press(const std::string& keys) {
    ASSERT_TRUE(testsupport::xdotool({"key", "--clearmodifiers", keys}, folder / "xdotool.log"));
  }

  void click(base::Point point) {
    ASSERT_TRUE(testsupport::clickAt(static_cast<int>(point.x), static_cast<int>(point.y), folder / "xdotool.log"));
  }

  std::string logs() const {
    return app.logText() + testsupport::contentOf(folder / "chromium.log");
  }

  testsupport::DisplayLook look;
  testsupport::TempFolder folder;
  e2e::AppRun app;
  testsupport::SidebarGeometry geometry;
  std::unique_ptr<testsupport::AppProcess> application;
  std::unique_ptr<testsupport::ChildProcess> browser;
};

TEST_F(SidebarWithChromiumTest, APageChromiumOpenedByItselfShowsAsARowOfTheCurrentSpace) {
  startApplication();
  if (HasFatalFailure()) return;
  startChromium(madePage);
  if (HasFatalFailure()) return;

  // Adopted into the current Space, saved, and shown in the panel where the
  // view over the saved state puts it, beside the tab that was there.
  ASSERT_TRUE(savedTabTitled(madeTitle)) << logs();
  EXPECT_TRUE(shownInPanel(madeTitle)) << logs();
  EXPECT_TRUE(shownInPanel(savedTitle)) << logs();
}

TEST_F(SidebarWithChromiumTest, AClickOnARowBringsItsPageInFrontBesideThePanel) {
  startApplication();
  if (HasFatalFailure()) return;
  startChromium(madePage);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(savedTabTitled(madeTitle)) << logs();
  std::optional<base::Rect> madeRow = shownInPanel(madeTitle);
  ASSERT_TRUE(madeRow) << logs();
  std::optional<base::Rect> savedRow = shownInPanel(savedTitle);
  ASSERT_TRUE(savedRow) << logs();

  // Each click on a row brings that row's page in front, beside the panel.
  for (const auto& [title, row] : {std::pair{madeTitle, *madeRow}, std::pair{savedTitle, *savedRow}}) {
    click(row.center());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(inFrontBesideThePanel(title)) << "after a click on the row of " << title << "\n" << logs();
  }
}

// Whether the command bar is open as a user sees it: a window of the
// application right of the panel, at least the bar's width, that has the
// keyboard (bounded). Its height is no sign: the bar opens one row high and
// grows to its suggestions, more of them with every page opened.
bool commandBarShown(testsupport::DisplayLook& look, pid_t application, std::chrono::milliseconds within) {
  return testsupport::pollUntil(
      [&] {
        const Window focus = look.inputFocus();
        for (Window window : look.shownBy(application)) {
          testsupport::WindowGeometry seen = look.geometry(window);
          if (window == focus && seen.viewable && seen.x > 257 && seen.width >= 300) return true;
        }
        return false;
      },
      within);
}

TEST_F(SidebarWithChromiumTest, CtrlTOpensTheCommandBarAfterEveryPageOpenedFromIt) {
  startApplication();
  if (HasFatalFailure()) return;
  startChromium(madePage);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(savedTabTitled(madeTitle)) << logs();
  std::optional<base::Rect> madeRow = shownInPanel(madeTitle);
  ASSERT_TRUE(madeRow) << logs();
  click(madeRow->center());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(inFrontBesideThePanel(madeTitle)) << logs();

  // Each round: Ctrl+T opens our command bar (not the browser's New Tab),
  // an address and Return open a page of ours in front, beside the panel.
  Window previous = look.activeWindow();
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(testsupport::xdotool({"key", "--clearmodifiers", "ctrl+t"}, folder / "xdotool.log"));
    ASSERT_TRUE(commandBarShown(look, application->pid(), 10s)) << logs();
    ASSERT_TRUE(testsupport::xdotool({"type", "--delay", "20", "localhost:9/" + std::to_string(round)},
                                     folder / "xdotool.log"));
    ASSERT_TRUE(testsupport::xdotool({"key", "Return"}, folder / "xdotool.log"));
    testsupport::WindowGeometry seen;
    bool opened = testsupport::pollUntil(
        [&] {
          Window active = look.activeWindow();
          seen = look.geometry(active);
          return active != 0 && active != previous && seen.viewable && seen.x >= 257 && seen.x <= 270;
        },
        patience);
    ASSERT_TRUE(opened) << "the new page is not in front beside the panel: " << seen << "\n" << logs();
    previous = look.activeWindow();
  }
  ASSERT_TRUE(testsupport::xdotool({"key", "--clearmodifiers", "ctrl+t"}, folder / "xdotool.log"));
  EXPECT_TRUE(commandBarShown(look, application->pid(), 10s)) << logs();
}

// Pausing gathers the pages into Chromium's own window (which has no frame
// from the window manager) and resuming gives each its window again: after
// each round every window stands where it stood, to the pixel, and Ctrl+T
// opens the sidebar's command bar, not Chromium's New Tab.
TEST_F(SidebarWithChromiumTest, PauseAndResumeLeaveEveryWindowWhereItWasAndCtrlTOurs) {
  startWithSavedPagesOpen();
  if (HasFatalFailure()) return;
  const std::string before = settledArrangement();
  ASSERT_EQ(std::ranges::count(before, '\n'), 1 + std::ssize(savedPages)) << before << logs();

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    press("ctrl+alt+super+s");
    if (HasFatalFailure()) return;
    // Paused: the panel is hidden and the pages are tabs of Chromium's own
    // window, as they stay for longer than the pause key's debounce.
    ASSERT_TRUE(testsupport::pollUntil([&] { return arrangement().empty(); }, patience) &&
                settledArrangement().empty())
        << arrangement() << chromiumWindows() << logs();
    press("ctrl+alt+super+s");
    if (HasFatalFailure()) return;
    std::string after;
    bool same = testsupport::pollUntil(
        [&] {
          after = arrangement();
          return after == before;
        },
        patience);
    ASSERT_TRUE(same) << "before:\n" << before << "after:\n" << after << chromiumWindows() << logs();
    EXPECT_EQ(settledArrangement(), before) << logs();

    press("ctrl+t");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(commandBarShown(look, application->pid(), 10s)) << logs();
    EXPECT_EQ(chromiumWindowsTitled("New Tab"), 0) << "Chromium took Ctrl+T";
    press("Escape");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(keyboardOurs()) << logs();
  }
}

// Ctrl+W on the page in front archives its row and closes its window; the
// keyboard stays with the sidebar, so Ctrl+Shift+T brings the row back and
// opens its page beside the panel, and Chromium reopens nothing itself.
TEST_F(SidebarWithChromiumTest, CtrlWThenCtrlShiftTRestoresTheRowOfThePageInFront) {
  startWithSavedPagesOpen();
  if (HasFatalFailure()) return;
  const std::string front = savedPages[std::size(savedPages) - 1].title;

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(inFrontBesideThePanel(front)) << logs();
    press("ctrl+w");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::pollUntil([&] { return chromiumWindowsTitled(front) == 0 && !savedInToday(front); },
                                       patience))
        << "the page in front was not archived\n" << logs();
    ASSERT_TRUE(keyboardOurs()) << logs();

    press("ctrl+shift+t");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::pollUntil([&] { return savedInToday(front); }, patience))
        << "the row did not come back\n" << logs();
    EXPECT_TRUE(inFrontBesideThePanel(front)) << logs();
    EXPECT_EQ(chromiumWindowsTitled(front), 1) << "the page's window, and no other of Chromium's own";
    EXPECT_TRUE(shownInPanel(front)) << logs();
  }
}

}  // namespace
