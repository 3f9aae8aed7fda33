// The window arrangement ("sidebarWindows"), activation, and opening and
// closing sidebar windows. The lookups themselves are SidebarWindowList's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Controller/SavedSidebars.hpp"
#include "Support/BrowserInput.hpp"

namespace {

using app::SavedSidebars;
using base::Rect;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;
using testsupport::eventsOf;

// Stores the arrangement as data, the form the launch reads; the same text stored as a string
// reads as absent.
void storeWindows(AppHarness& harness, const SavedSidebars& saved) {
  harness.defaults().setData("sidebarWindows", saved.encode().value());
}

// No entry and an entry that cannot be decoded both come back as nullopt, so callers assert the
// result before they look into it.
std::optional<SavedSidebars> storedWindows(AppHarness& harness) {
  auto bytes = harness.defaults().dataValue("sidebarWindows");
  if (!bytes) return std::nullopt;
  auto decoded = SavedSidebars::decode(*bytes);
  if (!decoded.ok()) return std::nullopt;
  return decoded.value();
}

TEST(SavedSidebarsTest, TheArrangementRoundTripsInItsStoredForm) {
  // Between them the two records cover an absent space and tab, an empty and a filled page list,
  // and a frame with a fraction and a negative origin.
  SavedSidebars saved{{
      {.profile = "Default", .frame = Rect(261, 25, 1179, 875), .pages = std::vector<std::string>{}},
      {.profile = "chrome-x", .space = "S", .tab = "T", .frame = Rect(0.5, -3, 10, 20),
       .pages = std::vector<std::string>{"a", "b"}},
  }};
  std::string bytes = saved.encode().value();
  EXPECT_NE(bytes.find(R"("frame":[[261.0,25.0],[1179.0,875.0]])"), std::string::npos) << bytes;
  // The first record comes first in the text, so a "space" key written for it would be found
  // before the second record's, and the two positions would differ.
  EXPECT_EQ(bytes.find("\"space\"", 0), bytes.find(R"("space":"S")"));  // absent, not null, for the first
  EXPECT_EQ(SavedSidebars::decode(bytes).value(), saved);
}

TEST(SavedSidebarsTest, AnyMalformedPartMakesTheWholeValueUnreadable) {
  // Each entry breaks one thing: the list missing or of the wrong type, a profile or frame
  // missing, a frame given as an object or with a short size, pages or profile of the wrong type,
  // text that is no JSON, and a top level that is no object.
  const char* bad[] = {
      R"({})",
      R"({"windows":{}})",
      R"({"windows":[{"frame":[[0,0],[1,1]]}]})",
      R"({"windows":[{"profile":"Default"}]})",
      R"({"windows":[{"profile":"Default","frame":{"x":0,"y":0,"width":1,"height":1}}]})",
      R"({"windows":[{"profile":"Default","frame":[[0,0],[1]]}]})",
      R"({"windows":[{"profile":"Default","frame":[[0,0],[1,1]],"pages":"a"}]})",
      R"({"windows":[{"profile":7,"frame":[[0,0],[1,1]]}]})",
      R"(not json)",
      R"([])",
  };
  for (const char* text : bad) EXPECT_FALSE(SavedSidebars::decode(text).ok()) << text;
  EXPECT_TRUE(SavedSidebars::decode(R"({"windows":[],"extra":1})").ok());
}

TEST(SavedSidebarsTest, AWindowKeepsThePagesShownNowOrElseThoseItWasGivenBack) {
  struct Case {
    const char* what;
    std::vector<std::string> owned;
    std::set<std::string> live;
    std::set<std::string> restored;
    std::vector<std::string> kept;
  };
  // In the first row b and c are both owned and live, so they stay; a goes although it was
  // restored, and x is left out because the window does not own it. In the second row no owned
  // page is live, so the owned ones that were restored stay, a and c, and b goes.
  const Case cases[] = {
      {"the pages shown now, none other", {"a", "b", "c"}, {"b", "c", "x"}, {"a", "b"}, {"b", "c"}},
      {"nothing shown yet: those given back, not the new", {"a", "b", "c"}, {"x"}, {"a", "c"}, {"a", "c"}},
      {"nothing at all", {}, {"x"}, {"a"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedSidebars::keptPages(c.owned, c.live, c.restored), c.kept) << c.what;
}

// The key of the page a browser shows at that start, all of one length.
std::string pageAt(int start) {
  // Pads to four digits, so 7 gives PAGE-0007. Equal lengths let the tests compare stored sizes
  // byte for byte. The start must stay below 10000: the subtraction is unsigned and would wrap for
  // a longer number.
  std::string digits = std::to_string(start);
  return "PAGE-" + std::string(4 - digits.size(), '0') + digits;
}

// Each start a browser shows another page in the one window, and the pages
// of earlier starts are gone with their browser windows: the stored
// arrangement stays the size it had after the first start. A thousand
// starts of the arrangement as the launch restores it and quitting saves it.
TEST(SavedSidebarsTest, AThousandStartsLeaveTheArrangementNoLargerThanOne) {
  using Windows = sidebar::SidebarWindows;
  // All that passes from one start to the next; the model and the restored set are made anew each
  // time, as after a real restart.
  std::optional<std::string> bytes;
  std::size_t afterFirst = 0;
  for (int start = 0; start < 1000; ++start) {
    Windows model;
    std::set<std::string> restored;
    SavedSidebars::Window record{.profile = "Default", .frame = Rect(261, 0, 1179, 875)};
    if (bytes) record = SavedSidebars::decode(*bytes).value().windows.at(0);
    const Windows::WindowID id = model.open(record.profile, record.frame).as<Windows::Change::Opened>()->id;
    // Pages given back are shown in the model and noted as restored, so the window owns them
    // although no browser has reported them.
    for (const std::string& key : record.pages.value_or(std::vector<std::string>{})) {
      model.show(key, id);
      restored.insert(key);
    }
    model.show(pageAt(start), id);
    // Just the new page is live. At start 1 the window owns PAGE-0000 and PAGE-0001, and keptPages
    // keeps PAGE-0001 alone; without that choice the list would grow by one key a start.
    const std::set<std::string> live{pageAt(start)};
    record.pages = SavedSidebars::keptPages(model.pages(id), live, restored);
    bytes = SavedSidebars{{record}}.encode().value();
    if (start == 0) afterFirst = bytes->size();
    ASSERT_LE(bytes->size(), afterFirst) << "start " << start;
  }
  EXPECT_EQ(SavedSidebars::decode(*bytes).value().windows.at(0).pages, std::vector<std::string>{pageAt(999)});
}

// The same through the whole application, over a few starts.
TEST(AppWindowsTest, TheStoredArrangementDoesNotGrowFromStartToStart) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1"}));
  std::size_t afterFirst = 0;
  for (int start = 0; start < 4; ++start) {
    app::AppDelegate& app = harness.launch();
    eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Live{testsupport::pageKey(pageAt(start))}},
                          sidebar::BrowserKind::chrome, std::nullopt);
    harness.quit();
    auto bytes = harness.defaults().dataValue("sidebarWindows");
    ASSERT_TRUE(bytes) << "start " << start;
    if (start == 0) afterFirst = bytes->size();
    EXPECT_LE(bytes->size(), afterFirst) << "start " << start;
    auto stored = storedWindows(harness);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->windows.size(), 1u);
    EXPECT_EQ(stored->windows[0].pages, std::vector<std::string>{pageAt(start)});
  }
  // A start that quits before any browser reports keeps what it was given.
  harness.launch();
  harness.quit();
  // No page was live in this start, so the second rule of keptPages applies and the page restored
  // from start 3 is written again.
  auto stored = storedWindows(harness);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->windows.at(0).pages, std::vector<std::string>{pageAt(3)});
}

TEST(AppWindowsTest, ASecondLaunchRestoresTwoSavedWindowsWithTheirSpacesTabsAndPages) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}}, {"T1", "T2"}));
  storeWindows(harness, SavedSidebars{{
                            {.profile = "Default", .space = "SPACE-1", .tab = "T1",
                             .frame = Rect(261, 0, 600, 875), .pages = std::vector<std::string>{"T1"}},
                            {.profile = "Default", .space = "SPACE-2", .tab = "T2",
                             .frame = Rect(900, 100, 540, 700), .pages = std::vector<std::string>{"T2"}},
                        }});
  app::AppDelegate& app = harness.launch();

  ASSERT_EQ(app.windows().size(), 2u);
  const auto& first = *app.windows()[0];
  const auto& second = *app.windows()[1];
  EXPECT_EQ(first.state, app.firstState());
  EXPECT_NE(second.state, first.state);
  // Addresses are compared: the windows have states of their own over one shared data object, so
  // an edit made through one shows in the other.
  EXPECT_EQ(&second.state->data(), &first.state->data());
  EXPECT_EQ(first.state->spaceIndex(), 0);
  EXPECT_EQ(second.state->spaceIndex(), 1);
  EXPECT_EQ(first.state->selectedTab(), "T1");
  EXPECT_EQ(second.state->selectedTab(), "T2");
  EXPECT_EQ(app.model().owner().at("T1"), first.id);
  EXPECT_EQ(app.model().owner().at("T2"), second.id);
  // The last restored window is the active one; every panel stands 4 points
  // left of its page, 257 wide.
  EXPECT_EQ(app.activeWindow(), &second);
  // The panel's left edge is the page's less 4 and 257: 261 - 4 - 257 = 0, and for the second
  // window 900 - 4 - 257 = 639.
  EXPECT_EQ(first.panel().frame(), Rect(0, 0, 257, 875));
  EXPECT_EQ(second.panel().frame(), Rect(639, 100, 257, 700));
  EXPECT_EQ(app.current().count(), 2);
}

TEST(AppWindowsTest, SavedIdsThatNoLongerFitAreIgnoredOneByOne) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}, {"Other", "chrome-b"}}, {"T1"}));
  // SPACE-2 exists but is chrome-b's, and GONE names no tab. Each is dropped by itself; the window
  // still opens.
  storeWindows(harness, SavedSidebars{{
                            {.profile = "Default", .space = "SPACE-2", .tab = "GONE", .frame = Rect(261, 0, 600, 875)},
                        }});
  app::AppDelegate& app = harness.launch();

  ASSERT_EQ(app.windows().size(), 1u);
  // The saved Space belongs to another profile: not selected.
  EXPECT_EQ(app.windows()[0]->state->spaceIndex(), 0);
  EXPECT_EQ(app.windows()[0]->state->selectedTab(), std::nullopt);
}

// The welcome flow hands the placeholder profile's Spaces to the browser
// profile picked first; the window saved on the placeholder opens on that
// profile with them, not on a placeholder made anew.
TEST(AppWindowsTest, AWindowWhoseProfileWasHandedOnOpensWhereItsSpaceIsNow) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Home", "chromium/Default"}, {"Work", "chromium/Default"}}));
  // The record names the Default profile, which no Space has any longer, while SPACE-2 is now
  // chromium/Default's. The space id decides.
  storeWindows(harness, SavedSidebars{{{.profile = "Default", .space = "SPACE-2", .frame = Rect(261, 0, 600, 875)}}});
  app::AppDelegate& app = harness.launch();

  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(app.windows()[0]->profile, "chromium/Default");
  EXPECT_EQ(app.windows()[0]->state->spaceIndex(), 1);
  EXPECT_EQ(app.windows()[0]->state->visibleSpaces().size(), 2u);
  // Two Spaces in the whole layout show that none was added for the old profile.
  EXPECT_EQ(app.windows()[0]->state->layout().spaces.size(), 2u);
  harness.quit();
  ASSERT_TRUE(storedWindows(harness));
  EXPECT_EQ(storedWindows(harness)->windows.at(0).profile, "chromium/Default");
}

TEST(AppWindowsTest, AWindowOfAProfileWithoutSpacesGetsAHomeSpaceForIt) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}}));
  storeWindows(harness, SavedSidebars{{{.profile = "chrome-z", .frame = Rect(261, 0, 600, 875)}}});
  app::AppDelegate& app = harness.launch();

  ASSERT_EQ(app.windows().size(), 1u);
  const sidebar::Space* space = app.windows()[0]->state->space();
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->profile, "chrome-z");
  EXPECT_EQ(space->title, "Home");
}

TEST(AppWindowsTest, WindowsFromALargerDeskAreFittedOntoTheScreensThere) {
  AppHarness harness;
  storeWindows(harness, SavedSidebars{{
                            // Half on the screen: clamped into it.
                            {.profile = "Default", .frame = Rect(1000, 0, 1000, 875)},
                            // On a screen that is gone: the first screen's full page.
                            {.profile = "Default", .frame = Rect(2000, 0, 1920, 1055)},
                        }});
  app::AppDelegate& app = harness.launch();

  ASSERT_EQ(app.windows().size(), 2u);
  for (const auto& window : app.windows()) {
    Rect page = app.model().window(window->id)->frame;
    EXPECT_TRUE(Rect(0, 0, 1440, 875).contains(page)) << page;
    // The lower bound leaves room for the panel: 257 wide plus the gap of 4 makes 261.
    EXPECT_GE(page.minX(), 261);
  }
  // The screen's 1440 less the 261 kept for the panel gives the width 1179.
  EXPECT_EQ(app.model().window(app.windows()[1]->id)->frame, Rect(261, 0, 1179, 875));
}

TEST(AppWindowsTest, AnUnreadableArrangementOpensOneFullPageWindow) {
  const char* values[] = {R"({"windows":[{"profile":"Default","frame":{"x":0}}]})", "{", R"({"windows":5})"};
  for (const char* value : values) {
    AppHarness harness;
    harness.defaults().setData("sidebarWindows", value);
    app::AppDelegate& app = harness.launch();
    ASSERT_EQ(app.windows().size(), 1u) << value;
    EXPECT_EQ(app.model().window(app.windows()[0]->id)->frame, Rect(261, 0, 1179, 875));
  }
  // A value stored as text, not as data, reads as absent.
  AppHarness harness;
  harness.defaults().set("sidebarWindows", "{\"windows\":[]}");
  EXPECT_EQ(harness.launch().windows().size(), 1u);
}

TEST(AppWindowsTest, AbsurdSavedFramesStillGiveAPageOnTheScreen) {
  // Readable values whose frames no screen could hold: each window still
  // opens with a finite page on the 1440 x 875 visible frame, and its panel
  // beside it.
  const char* frames[] = {
      "[[1e308,1e308],[1e308,1e308]]", "[[-1e308,-1e308],[1e308,1e308]]", "[[600,300],[-500,-400]]",
      "[[1e400,0],[800,600]]",         "[[300,100],[0,0]]",               "[[0,0],[1e300,1e300]]",
  };
  for (const char* frame : frames) {
    AppHarness harness;
    // The frame is spliced in as text, so that numbers such as 1e400 reach the decoder as written
    // and are not turned into a double first.
    std::string value = std::string(R"({"windows":[{"profile":"Default","frame":)") + frame + "}]}";
    harness.defaults().setData("sidebarWindows", value);
    app::AppDelegate& app = harness.launch();
    ASSERT_EQ(app.windows().size(), 1u) << frame;
    Rect page = app.model().window(app.windows()[0]->id)->frame;
    for (double v : {page.x(), page.y(), page.width(), page.height()}) EXPECT_TRUE(std::isfinite(v)) << frame;
    EXPECT_TRUE(Rect(0, 0, 1440, 875).contains(page)) << frame << " gave " << page;
    EXPECT_GE(page.minX(), 261) << frame;
    EXPECT_EQ(app.windows()[0]->panel().frame(), sidebar::SidebarWindows::sidebarFrame(page)) << frame;
    harness.quit();
  }
}

TEST(AppWindowsTest, WithoutScreensNoWindowOpensAndQuittingKeepsTheStoredArrangement) {
  AppHarness harness({.screens = "garbage"});
  // The text is not a valid arrangement, so any write at quit would replace it and show below.
  harness.defaults().setData("sidebarWindows", "kept as it was");
  app::AppDelegate& app = harness.launch();
  EXPECT_TRUE(app.windows().empty());
  EXPECT_EQ(app.activeWindow(), nullptr);
  // Without a window the active state falls back to the first state, so callers of activeState()
  // still get one.
  EXPECT_EQ(app.activeState(), app.firstState().get());
  harness.quit();
  EXPECT_EQ(harness.defaults().dataValue("sidebarWindows"), "kept as it was");
}

TEST(AppWindowsTest, TheTestScreenListPlacesTheFirstWindow) {
  AppHarness harness({.screens = "1:0,0,1920,1080;2:1920,0,1440,900"});
  app::AppDelegate& app = harness.launch();
  ASSERT_EQ(app.windows().size(), 1u);
  // The first screen of the list is used: 1920 - 261 = 1659 wide, and 1055 high, 25 less than the
  // screen's 1080.
  EXPECT_EQ(app.model().window(app.windows()[0]->id)->frame, Rect(261, 0, 1659, 1055));
  EXPECT_EQ(app.windows()[0]->panel().frame(), Rect(0, 0, 257, 1055));
}

TEST(AppWindowsTest, TheArrangementIsWrittenWithEveryWindowsProfileSpaceTabFrameAndPages) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1", "T2"}));
  app::AppDelegate& app = harness.launch();
  auto& window = *app.windows()[0];
  window.state->setSelectedTab("T2");
  // T2 is shown first, yet the record below lists T1 before T2.
  app.model().show("T2", window.id);
  app.model().show("T1", window.id);
  // Pages a browser shows now.
  window.state->apply(sidebar::BridgeEvent::Live{testsupport::pageKey("T1")});
  // Neither page was restored at this launch, so without these reports keptPages would find
  // nothing to keep and the record's pages would be empty.
  window.state->apply(sidebar::BridgeEvent::Live{testsupport::pageKey("T2")});
  app.saveLayout();

  auto stored = storedWindows(harness);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->windows.size(), 1u);
  const auto& record = stored->windows[0];
  EXPECT_EQ(record.profile, "Default");
  EXPECT_EQ(record.space, "SPACE-1");
  EXPECT_EQ(record.tab, "T2");
  EXPECT_EQ(record.frame, Rect(261, 0, 1179, 875));
  EXPECT_EQ(record.pages, (std::vector<std::string>{"T1", "T2"}));
}

TEST(AppWindowsTest, ActivatingTheSameWindowTwiceWritesTheArrangementOnce) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  // The new window becomes the active one, so setActive(first) below is a real change.
  app.newSidebarWindow();
  auto* first = app.windows()[0].get();
  // Lets the saves due from the launch and the new window run out, so that none of them writes the
  // entry again after its removal.
  harness.loop.advance(5);
  harness.defaults().remove("sidebarWindows");
  app.setActive(first);
  EXPECT_FALSE(harness.defaults().dataValue("sidebarWindows")) << "written with the debounced save";
  harness.loop.advance(app::StateKeeper::saveDelay);
  EXPECT_TRUE(harness.defaults().dataValue("sidebarWindows"));
  harness.defaults().remove("sidebarWindows");
  // The first window is active already, so no save is scheduled and the entry stays away for the
  // full delay.
  app.setActive(first);
  harness.loop.advance(app::StateKeeper::saveDelay);
  EXPECT_FALSE(harness.defaults().dataValue("sidebarWindows"));
  EXPECT_EQ(app.current().state(), first->state);
}

TEST(AppWindowsTest, ANewWindowOpensBesideTheActiveOneAndClosingOneOfTwoRemovesIt) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  app.newSidebarWindow();
  ASSERT_EQ(app.windows().size(), 2u);
  auto& made = *app.windows()[1];
  EXPECT_EQ(made.profile, "Default");
  // The frame starts 30 points right of the active window's, 261 + 30 = 291, and is narrowed to
  // end at the screen's edge, 1440 - 291 = 1149.
  EXPECT_EQ(app.model().window(made.id)->frame, Rect(291, 0, 1149, 875));
  EXPECT_TRUE(made.panel().isVisible());
  EXPECT_EQ(app.current().count(), 2);

  // The list gives up this window here, and made is a reference to it, so nothing reads made after
  // this call.
  app.closeSidebarWindow(&made);
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(app.current().count(), 1);
  EXPECT_EQ(app.activeWindow(), app.windows()[0].get());
}

TEST(AppWindowsTest, WithoutWindowsANewWindowBeepsAndTheEdgeIsTheDefault) {
  AppHarness harness({.screens = ""});
  app::AppDelegate& app = harness.launch();
  app.newSidebarWindow();
  EXPECT_EQ(harness.system.beepCount(), 1);
  app.closeSidebarWindow(nullptr);
  sidebar::EdgeTrigger edge = app.edge();
  EXPECT_EQ(edge.width, 257);
  EXPECT_FALSE(edge.revealed());
  app.setEdge(edge);
}

TEST(AppWindowsTest, WritingTheEdgeChangesOnlyTheActiveWindowsTrigger) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  app.newSidebarWindow();
  // This is a copy, so the change reaches the window only through setEdge().
  sidebar::EdgeTrigger edge = app.edge();
  edge.exitDistance = 99;
  app.setEdge(edge);
  EXPECT_EQ(app.windows()[1]->edge.exitDistance, 99);
  EXPECT_EQ(app.windows()[0]->edge.exitDistance, 40);
}

TEST(AppWindowsTest, ReopeningShowsAClosedWindowAgain) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  // Null stands for the active window. As the last one it stays in the list, marked closed,
  // whereas one of two windows is removed.
  app.closeSidebarWindow(nullptr);
  auto& window = *app.windows()[0];
  ASSERT_TRUE(window.visibility.closed);
  EXPECT_FALSE(app.shouldHandleReopen());
  EXPECT_FALSE(window.visibility.closed);
  EXPECT_FALSE(window.visibility.manuallyHidden);
}

}  // namespace
