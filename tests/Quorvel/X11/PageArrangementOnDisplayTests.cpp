// The running application arranging a browser's page windows on a real
// display (the Xvfb and openbox of scripts/with-x11), with a stand-in
// browser: its host on the bridge socket carries out the application's
// "open", "place", "pause" and "resume" on plain X clients of class
// "Chromium" and reports where they came to rest, as the browser does. Its
// page windows get openbox's frame; its own window, which gathers the pages
// while the sidebar is paused, draws its frame itself and has none from the
// window manager, as the browser's ordinary window. A pane of a split moved by
// the user moves the whole arrangement and keeps its size on the work area.
// Every wait polls with a bound; the application is ended by its process id.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Defaults.hpp"
#include "Quorvel/Controller/SavedSidebars.hpp"
#include "SidebarCore/SavedState.hpp"
#include "Support/AppOnDisplay.hpp"
#include "Support/SidebarPicture.hpp"

namespace {

using nlohmann::json;
using testsupport::pollUntil;
using namespace std::chrono_literals;

const std::string report = testsupport::sample::report.id;
const std::string review = testsupport::sample::review.id;

// Where a window's own area stands on the root window.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Area& area) {
  return out << area.x << "," << area.y << " " << area.width << "x" << area.height;
}

class PageArrangementOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  ~PageArrangementOnDisplayTest() override {
    if (!browser_) return;
    for (const auto& [key, page] : pages_) XDestroyWindow(browser_, page);
    if (own_) XDestroyWindow(browser_, own_);
    XCloseDisplay(browser_);
  }

  // Seals `state` and the sidebar's window with its page area at `area`
  // (root coordinates, y down), then starts the application and waits
  // (bounded) for its panel beside that area.
  void startBeside(const sidebar::SavedState& state, const Area& area) {
    save(state);
    if (HasFatalFailure()) return;
    const testsupport::WindowGeometry screen = look.root();
    app::SavedSidebars windows;
    windows.windows.push_back(app::SavedSidebars::Window{
        .profile = "Default",
        .frame = base::Rect{static_cast<double>(area.x), static_cast<double>(screen.height - area.y - area.height),
                            static_cast<double>(area.width), static_cast<double>(area.height)}});
    base::Result<std::string> bytes = windows.encode();
    ASSERT_TRUE(bytes.ok());
    base::Defaults("dev.drennick.quorvel", config).setData("sidebarWindows", bytes.value());
    launch();
    if (HasFatalFailure()) return;
    waitForPanel(
        [&](const testsupport::WindowGeometry& seen) { return seen.x < area.x && seen.x + seen.width >= area.x - 10; },
        "beside the page area");
  }

  // Carries out the application's commands as the browser would, until
  // `done` holds (true) or the patience runs out (false).
  bool serveUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::optional<std::string> body = host->receive(50ms);
      if (!body) continue;
      json command = json::parse(*body, nullptr, false);
      if (!command.is_object()) continue;
      const std::string type = command.value("type", "");
      const std::string key = command.value("key", "");
      heard_.push_back(type);
      if (type == "pause") {
        // The pages go back into the browser's own window.
        for (const auto& [page, window] : pages_) XDestroyWindow(browser_, window);
        pages_.clear();
        if (browser_) XSync(browser_, False);
        showOwnWindow();
      } else if (type == "resume" && command.contains("bounds")) {
        // Each page leaves for a window of its own.
        for (const auto& [page, b] : command["bounds"].items()) {
          if (pages_.contains(page)) continue;
          open(page, Area{b.value("left", 0), b.value("top", 0), b.value("width", 0), b.value("height", 0)});
          moved(page);
        }
      } else if (type == "close" && pages_.contains(key)) {
        XDestroyWindow(browser_, pages_[key]);
        XSync(browser_, False);
        pages_.erase(key);
        send({{"type", "closed"}, {"key", key}});
      } else if (type == "fit" && command.contains("bounds")) {
        const json& b = command["bounds"];
        showOwnWindow();
        place(own_, Area{b.value("left", 0), b.value("top", 0), b.value("width", 0), b.value("height", 0)});
      } else if ((type == "open" || type == "place") && command.contains("bounds")) {
        const json& b = command["bounds"];
        Area to{b.value("left", 0), b.value("top", 0), b.value("width", 0), b.value("height", 0)};
        if (type == "open" && !pages_.contains(key)) {
          open(key, to);
          send({{"type", "live"}, {"key", key}});
          send({{"type", "focused"}, {"key", key}});
        } else if (pages_.contains(key)) {
          place(pages_[key], to);
        }
        if (pages_.contains(key)) moved(key);
      }
    }
    return done();
  }

  // Serves for longer than a placement's echo may take: the arrangement
  // has settled, and a report after it is the user's.
  void settle() {
    auto quietSince = std::chrono::steady_clock::now();
    serveUntil([&] { return std::chrono::steady_clock::now() - quietSince > 2500ms; });
  }

  // The user drags the page's window by its title bar: the window manager
  // moves its frame, the browser reports the page's new place.
  void dragBy(const std::string& key, int dx, int dy) {
    Area at = areaOf(key);
    place(pages_[key], Area{at.x + dx, at.y + dy, at.width, at.height});
    moved(key);
  }

  Area areaOf(const std::string& key) const {
    auto found = pages_.find(key);
    if (found == pages_.end()) return {};
    testsupport::WindowGeometry seen = look.geometry(found->second);
    return Area{seen.x, seen.y, seen.width, seen.height};
  }

  // The rows the page's window spans with its window manager frame, top
  // and bottom.
  std::pair<int, int> frameRows(const std::string& key) const {
    auto found = pages_.find(key);
    if (found == pages_.end()) return {};
    Window rootWindow = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window at = found->second;
    for (int depth = 0; depth < 8; ++depth) {
      if (!XQueryTree(browser_, at, &rootWindow, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == rootWindow || parent == 0) break;
      at = parent;
    }
    testsupport::WindowGeometry seen = look.geometry(at);
    return {seen.y, seen.y + seen.height};
  }

  // Whether the application has sent a command of this type since the last
  // look.
  bool heard(const std::string& type) {
    bool found = std::ranges::find(heard_, type) != heard_.end();
    if (found) heard_.clear();
    return found;
  }

  // What the stand-in browser heard, for a failure's message.
  std::string heardText() const {
    std::string text = "heard:";
    for (const std::string& type : heard_) text += " " + type;
    return text + "\n";
  }

  void press(const std::string& keys) { ASSERT_TRUE(xdotool({"key", "--clearmodifiers", keys})) << xdotoolLog(); }

  // Clicks the row `index` of the first Space's Today list, `across` of the
  // way along it. The pointer goes away first: a pointer already where it is
  // to go never reports the move the click waits for.
  void clickTodayRow(int index, double across = 0.5) {
    testsupport::SidebarGeometry geometry{.height = static_cast<double>(panelFrame.height)};
    const base::Rect row = geometry.todayRow(0, index);
    const int x = panelFrame.x + static_cast<int>(row.x() + row.width() * across);
    const int y = panelFrame.y + static_cast<int>(row.midY());
    ASSERT_TRUE(xdotool({"mousemove", "0", "0"})) << xdotoolLog();
    ASSERT_TRUE(click(x, y)) << xdotoolLog();
  }

  // Where the panel and a page's window stand: the panel's frame, the page's
  // own area and the rows its window spans with the window manager's frame.
  struct Arrangement {
    int x = 0, y = 0, width = 0, height = 0;
    Area page;
    std::pair<int, int> rows;
    bool operator==(const Arrangement&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& out, const Arrangement& a) {
    return out << "panel " << a.width << "x" << a.height << "+" << a.x << "+" << a.y << ", page " << a.page
               << ", rows " << a.rows.first << "-" << a.rows.second;
  }
  Arrangement arrangementOf(const std::string& key) const {
    const testsupport::WindowGeometry seen = look.geometry(panel);
    return Arrangement{seen.x, seen.y, seen.width, seen.height, areaOf(key), frameRows(key)};
  }

  // Starts the application over one Space whose only tab, `report`, is
  // selected, beside the page area {600, 200, 1000, 600}, and opens the
  // page by a click on its row; `opened` is the arrangement once it settled,
  // in which the panel spans the rows of the page's window, frame and title
  // bar included: no band above or below.
  void openTheReport(Arrangement& opened) {
    sidebar::SavedState state = testsupport::sample::work({testsupport::sample::report});
    state.selectedTab = report;
    startBeside(state, Area{600, 200, 1000, 600});
    if (HasFatalFailure()) return;
    ASSERT_EQ(helloFromBrowser(), "resume") << logText();
    clickTodayRow(0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(serveUntil([&] { return pages_.size() == 1; })) << heardText() << logText();
    settle();
    opened = arrangementOf(report);
    ASSERT_EQ(opened.y, opened.rows.first) << "the panel does not span the page's window\n" << logText();
    ASSERT_EQ(opened.y + opened.height, opened.rows.second) << logText();
  }

  // Ends the application and starts it again over what it saved, beside the
  // browser still running, and waits (bounded) for its panel and for its
  // answer to the browser's hello.
  void restartApplication() {
    ASSERT_TRUE(terminate()) << logText();
    host.reset();
    panel = 0;
    launch();
    if (HasFatalFailure()) return;
    waitForPanel([](const testsupport::WindowGeometry&) { return true; }, "after the restart");
    if (HasFatalFailure()) return;
    ASSERT_EQ(helloFromBrowser(), "resume") << logText();
  }

  // The browser quits (its windows go, its host disconnects) and starts
  // again: its own window where it last stood, its host saying hello and
  // "startup" with that window's place, as the browser does.
  void restartBrowser() {
    for (const auto& [page, window] : pages_) XDestroyWindow(browser_, window);
    pages_.clear();
    if (own_) XDestroyWindow(browser_, own_);
    own_ = 0;
    XSync(browser_, False);
    host.reset();
    const std::string socket = (data / "bridge.sock").string();
    host = std::make_unique<testsupport::Peer>(socket);
    ASSERT_TRUE(host->connected());
    send({{"type", "hello"}, {"browser", "Chromium"}, {"version", "120.0"}, {"profile", hostProfile}});
    showOwnWindow();
    send({{"type", "startup"},
          {"bounds", {{"left", ownArea_.x}, {"top", ownArea_.y}, {"width", ownArea_.width}, {"height", ownArea_.height}}}});
  }

  std::map<std::string, Window> pages_;

  // The window manager makes the page's window the active one, as a click
  // on it would.
  void activate(const std::string& key) {
    ASSERT_TRUE(pages_.contains(key));
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(pages_[key])})) << xdotoolLog();
  }
  // The browser reports an event.
  void tell(const json& event) { send(event); }
  // Shows the browser's own window where it stands.
  void showBrowsersOwnWindow() { showOwnWindow(); }

 private:
  // The browser's own window, without a frame from the window manager: shown
  // where it last stood (a new browser's default place at first).
  void showOwnWindow() {
    if (!browser_) browser_ = XOpenDisplay(nullptr);
    ASSERT_NE(browser_, nullptr);
    if (own_) return;
    own_ = XCreateSimpleWindow(browser_, DefaultRootWindow(browser_), ownArea_.x, ownArea_.y,
                               static_cast<unsigned>(ownArea_.width), static_cast<unsigned>(ownArea_.height), 0, 0,
                               0x884422);
    XClassHint hint{const_cast<char*>("chromium"), const_cast<char*>("Chromium")};
    XSetClassHint(browser_, own_, &hint);
    long pid = 4141;
    XChangeProperty(browser_, own_, XInternAtom(browser_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // Motif hints: no decoration.
    long motif[5] = {2, 0, 0, 0, 0};
    Atom motifAtom = XInternAtom(browser_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(browser_, own_, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                    5);
    hints(own_, ownArea_);
    XMapWindow(browser_, own_);
    XSync(browser_, False);
    EXPECT_TRUE(pollUntil([&] { return look.geometry(own_).viewable; }, patience)) << "the browser's window is not shown";
    place(own_, ownArea_);
  }

  void send(const json& event) { ASSERT_TRUE(host->send(event.dump())); }

  void moved(const std::string& key) {
    Area at = areaOf(key);
    send({{"type", "moved"},
          {"key", key},
          {"bounds", {{"left", at.x}, {"top", at.y}, {"width", at.width}, {"height", at.height}}}});
  }

  void open(const std::string& key, const Area& to) {
    if (!browser_) browser_ = XOpenDisplay(nullptr);
    ASSERT_NE(browser_, nullptr);
    Window page = XCreateSimpleWindow(browser_, DefaultRootWindow(browser_), to.x, to.y,
                                      static_cast<unsigned>(to.width), static_cast<unsigned>(to.height), 0, 0, 0x336699);
    XClassHint hint{const_cast<char*>("chromium"), const_cast<char*>("Chromium")};
    XSetClassHint(browser_, page, &hint);
    long pid = 4141;
    XChangeProperty(browser_, page, XInternAtom(browser_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    pages_[key] = page;
    hints(page, to);
    XMapWindow(browser_, page);
    XSync(browser_, False);
    EXPECT_TRUE(pollUntil([&] { return look.geometry(page).viewable; }, patience)) << "the page window is not shown";
    place(page, to);
  }

  // Puts the window's own area (inside the window manager's frame) at `to`
  // and waits (bounded) until it stands there or the window manager has
  // put it elsewhere for good.
  void place(Window page, const Area& to) {
    if (page == own_) ownArea_ = to;
    hints(page, to);
    XMoveResizeWindow(browser_, page, to.x, to.y, static_cast<unsigned>(to.width), static_cast<unsigned>(to.height));
    XSync(browser_, False);
    pollUntil(
        [&] {
          testsupport::WindowGeometry seen = look.geometry(page);
          return seen.x == to.x && seen.y == to.y && seen.width == to.width && seen.height == to.height;
        },
        2s);
  }

  void hints(Window page, const Area& to) {
    XSizeHints size{};
    size.flags = USPosition | USSize | PWinGravity;
    size.x = to.x;
    size.y = to.y;
    size.width = to.width;
    size.height = to.height;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(browser_, page, &size);
  }

  Display* browser_ = nullptr;
  Window own_ = 0;
  Area ownArea_{10, 10, 1050, 800};
  std::vector<std::string> heard_;
};

TEST_F(PageArrangementOnDisplayTest, APaneMovedByTheUserMovesTheWholeArrangementAndKeepsItsSizeOnTheWorkArea) {
  // One Space whose only entry is a split of two pages, selected.
  sidebar::SavedState state = testsupport::sample::work({});
  sidebar::Node split{.id = "7A0C1D2E-3F40-4152-8364-758697A8B9C0", .kind = sidebar::Node::Kind::split};
  split.children = {testsupport::sample::node(testsupport::sample::report),
                    testsupport::sample::node(testsupport::sample::review)};
  state.layout.spaces[0].today = {split};
  state.selectedTab = report;
  const Area area{600, 200, 1000, 600};
  startBeside(state, area);
  if (HasFatalFailure()) return;
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();

  // A click on the split's first pane opens both panes side by side in the
  // area.
  clickTodayRow(0, 0.25);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(serveUntil([&] { return pages_.size() == 2; })) << heardText() << logText();
  settle();
  const Area left = areaOf(report);
  const Area right = areaOf(review);
  ASSERT_LT(left.x, right.x) << left << " / " << right;
  ASSERT_LT(left.width, area.width);

  const testsupport::WindowGeometry screen = look.root();
  struct Drag {
    const char* what;
    int dx, dy;
  };
  for (const Drag& drag : {Drag{"right and down", 100, 50}, Drag{"far past the right edge", 900, 0}}) {
    SCOPED_TRACE(drag.what);
    const Area leftBefore = areaOf(report);
    const Area rightBefore = areaOf(review);
    dragBy(report, drag.dx, drag.dy);
    settle();
    const Area leftNow = areaOf(report);
    const Area rightNow = areaOf(review);
    // Both panes moved together, each keeping its size.
    EXPECT_EQ(leftNow.width, left.width) << leftNow;
    EXPECT_EQ(rightNow.width, right.width) << rightNow;
    EXPECT_EQ(leftNow.height, left.height) << leftNow;
    EXPECT_EQ(rightNow.x - leftNow.x, right.x - left.x) << leftNow << " / " << rightNow;
    EXPECT_EQ(rightNow.y, leftNow.y);
    EXPECT_NE(leftNow, leftBefore) << "the arrangement did not move";
    EXPECT_NE(rightNow, rightBefore) << "the other pane stayed behind";
    // Nothing leaves the screen, and the panel stands beside the pages.
    EXPECT_GE(leftNow.x, 0);
    EXPECT_LE(rightNow.x + rightNow.width, screen.width);
    EXPECT_LE(leftNow.y + leftNow.height, screen.height);
    const testsupport::WindowGeometry panelNow = look.geometry(panel);
    EXPECT_LT(panelNow.x + panelNow.width, leftNow.x);
    EXPECT_GE(panelNow.x + panelNow.width, leftNow.x - 12) << "the panel does not follow";
  }
  EXPECT_TRUE(terminate()) << logText();
}

TEST_F(PageArrangementOnDisplayTest, PausingAndResumingKeepTheRowsOfTheSidebarAndItsPageAlsoAcrossARestart) {
  Arrangement before;
  openTheReport(before);
  if (HasFatalFailure()) return;

  // Paused by its key, then resumed by it.
  press("ctrl+alt+super+s");
  ASSERT_TRUE(serveUntil([&] { return heard("pause"); })) << logText();
  settle();
  press("ctrl+alt+super+s");
  ASSERT_TRUE(serveUntil([&] { return heard("resume"); })) << logText();
  ASSERT_TRUE(serveUntil([&] { return look.geometry(panel).viewable; })) << "the panel did not come back";
  settle();
  EXPECT_EQ(arrangementOf(report), before) << "after resuming\n" << logText();

  // Started again over what it saved: the same rows.
  restartApplication();
  if (HasFatalFailure()) return;
  settle();
  EXPECT_EQ(arrangementOf(report), before) << "after a restart\n" << logText();
  EXPECT_TRUE(terminate()) << logText();
}

// Paused and resumed three times, the browser restarted, the application
// restarted: the panel and the page's window, its frame and title bar
// included, stand where they stood, to the pixel. While paused the browser's
// only window is its own, which has no frame from the window manager; the
// page windows it opens again at each resume get one.
TEST_F(PageArrangementOnDisplayTest, EveryFrameStaysToThePixelThroughPausesAndRestarts) {
  Arrangement before;
  openTheReport(before);
  if (HasFatalFailure()) return;
  auto same = [&](const std::string& when) {
    EXPECT_EQ(arrangementOf(report), before) << when << "\n" << logText();
  };

  for (int round = 1; round <= 3; ++round) {
    press("ctrl+alt+super+s");
    ASSERT_TRUE(serveUntil([&] { return heard("pause"); })) << heardText() << logText();
    settle();
    ASSERT_TRUE(pages_.empty()) << "the page went back into the browser's window";
    press("ctrl+alt+super+s");
    ASSERT_TRUE(serveUntil([&] { return heard("resume"); })) << heardText() << logText();
    ASSERT_TRUE(serveUntil([&] { return look.geometry(panel).viewable && pages_.contains(report); }))
        << "the panel or the page did not come back\n" << heardText();
    settle();
    same("after resuming, round " + std::to_string(round));
    if (HasFailure()) return;
  }

  restartBrowser();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(serveUntil([&] { return pages_.contains(report); })) << heardText() << logText();
  settle();
  same("after the browser restarted");

  // The application started again over what it saved, beside the browser
  // still running.
  restartApplication();
  if (HasFatalFailure()) return;
  settle();
  same("after the application restarted");
  EXPECT_TRUE(terminate()) << logText();
}

// Opening a page from the sidebar, the browser reports focus on the new
// page, on the page before and a blur within a moment (the keyboard goes
// back to the page before while the sidebar's own window lets go of it):
// the selection is the page the window manager says is in front.
TEST_F(PageArrangementOnDisplayTest, AfterABurstOfFocusReportsInTheWrongOrderTheSelectionIsThePageInFront) {
  sidebar::SavedState state = testsupport::sample::work({testsupport::sample::report, testsupport::sample::review});
  state.selectedTab = report;
  startBeside(state, Area{600, 200, 1000, 600});
  if (HasFatalFailure()) return;
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();
  auto selected = [&](const std::string& key) {
    return serveUntil([&] {
      std::optional<sidebar::SavedState> saved = savedNow();
      return saved && saved->selectedTab == key;
    });
  };
  clickTodayRow(0);
  ASSERT_TRUE(serveUntil([&] { return pages_.contains(report); })) << heardText() << logText();
  settle();
  ASSERT_TRUE(selected(report));

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    clickTodayRow(1);
    ASSERT_TRUE(serveUntil([&] { return pages_.contains(review); })) << heardText() << logText();
    // The burst: the keyboard at the page before for a moment, then back.
    activate(report);
    tell({{"type", "focused"}, {"key", report}});
    tell({{"type", "blurred"}});
    activate(review);
    settle();
    EXPECT_TRUE(selected(review)) << logText();
    // Back to the first page, by the sidebar, for the next round.
    clickTodayRow(0);
    activate(report);
    settle();
    ASSERT_TRUE(selected(report));
  }
  EXPECT_TRUE(terminate()) << logText();
}

// Ctrl+W closes the page in front; the window manager hands the keyboard on
// to the browser's own window, out of the page area. The keyboard stays
// with the sidebar: Ctrl+Shift+T reopens the page.
TEST_F(PageArrangementOnDisplayTest, CtrlWThenCtrlShiftTReopensThePage) {
  sidebar::SavedState state = testsupport::sample::work({testsupport::sample::report});
  state.selectedTab = report;
  startBeside(state, Area{600, 200, 1000, 600});
  if (HasFatalFailure()) return;
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();
  showBrowsersOwnWindow();
  if (HasFatalFailure()) return;
  clickTodayRow(0);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(serveUntil([&] { return pages_.contains(report); })) << heardText() << logText();
  settle();

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    activate(report);
    settle();
    press("ctrl+w");
    ASSERT_TRUE(serveUntil([&] { return !pages_.contains(report); })) << heardText() << logText();
    settle();
    press("ctrl+shift+t");
    ASSERT_TRUE(serveUntil([&] { return pages_.contains(report); })) << "the page did not come back\n"
                                                                       << heardText() << logText();
    settle();
  }
  EXPECT_TRUE(terminate()) << logText();
}

}  // namespace
