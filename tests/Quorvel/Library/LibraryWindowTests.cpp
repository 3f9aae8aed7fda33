// The Library's window as the controller opens it: from a sidebar's button,
// over that window's page and panel, for the state of the window that opened
// it last; its keys; the section it remembers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "Quorvel/Library/KeyablePanel.hpp"
#include "Quorvel/Library/LibrarySection.hpp"
#include "Quorvel/Library/LibraryWindow.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "UI/Node.hpp"
#include "UI/Views.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace {

using app::AppDelegate;
using platform::Key;
using platform::KeyEvent;
using platform::Modifiers;
using platform::PointerEvent;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;

// Sends the whole gesture, with a move first so that the window knows where the pointer is before
// the button goes down. It does not pump the loop; callers do that before they look at anything
// updated later.
void clickAt(platform::FakeWindowSystem& system, platform::Window& window, base::Point at) {
  system.send(window, PointerEvent{.kind = PointerEvent::Kind::move, .location = at});
  system.send(window, PointerEvent{.kind = PointerEvent::Kind::down, .location = at,
                                   .button = platform::MouseButton::left});
  system.send(window, PointerEvent{.kind = PointerEvent::Kind::up, .location = at,
                                   .button = platform::MouseButton::left});
}

// Sends the key down and up without pumping the loop. Several tests check the result straight
// after an Escape, so closing has to take effect while the event is handled.
void press(platform::FakeWindowSystem& system, platform::Window& window, Key key, Modifiers modifiers = {}) {
  system.send(window, KeyEvent{.kind = KeyEvent::Kind::down, .key = key, .modifiers = modifiers});
  system.send(window, KeyEvent{.kind = KeyEvent::Kind::up, .key = key, .modifiers = modifiers});
}

// Runs the whole application against the fake window system. A test calls launch() first, as the
// other helpers reach through the running application.
class LibraryWindowTest : public ::testing::Test {
 protected:
  AppDelegate& launch() {
    auto saved = stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}}, {"T1", "T2", "T3"});
    // The saved state has to be written before the launch, which is when the application picks it
    // up.
    harness.writeSaved(saved);
    AppDelegate& app = harness.launch();
    harness.loop.runPending();
    return app;
  }
  // The windows are held by pointer, so a reference stays good when another window is added or
  // removed. An index past the end throws.
  app::SidebarWindow& windowAt(std::size_t index) { return *harness.app->windows().at(index); }
  app::LibraryWindow& library() { return harness.app->library(); }
  // The panel exists only once the Library has been opened, so calling this before the first
  // opening dereferences null.
  platform::Window& libraryWindow() { return library().panel()->window(); }

  // The frame of the first node with this accessibility label in a window.
  base::Rect frameIn(app::WindowHost& host, const std::string& label) {
    const ui::Node* node = viewsupport::labelled(host.host().layout(), label);
    // A missing label is recorded as a failure but does not stop the test: the caller gets an
    // empty rectangle and a click on its centre lands at the origin. The first failure reported is
    // therefore the one to read.
    EXPECT_NE(node, nullptr) << label;
    return node ? node->frame() : base::Rect{};
  }
  bool railSelected(const std::string& title) {
    const ui::Node* node = viewsupport::labelled(library().panel()->host().host().layout(), title);
    return node && ui::contains(node->accessibilityTraits(), ui::AccessibilityTraits::selected);
  }
  // This takes the way a user does, through the button in the sidebar's panel, where most tests
  // here call showLibrary directly.
  void clickLibraryButton(app::SidebarWindow& window) {
    app::WindowHost& host = window.panel().host();
    clickAt(harness.system, host.window(), frameIn(host, "Library").center());
    harness.loop.runPending();
  }

  AppHarness harness;
};

TEST_F(LibraryWindowTest, TheSidebarsButtonOpensTheLibraryOverPageAndPanelAndEscapeClosesIt) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  clickLibraryButton(window);

  ASSERT_TRUE(window.state->libraryOpen());
  ASSERT_NE(library().panel(), nullptr);
  EXPECT_TRUE(libraryWindow().isVisible());
  EXPECT_TRUE(libraryWindow().isKey());
  const base::Rect page = app.model().window(window.id)->frame;
  // The Library covers the smallest rectangle that holds both the page and the sidebar beside it,
  // computed from the page's frame in the model.
  EXPECT_EQ(libraryWindow().frame(), page.united(sidebar::SidebarWindows::sidebarFrame(page)));
  // No section remembered yet: Spaces.
  EXPECT_TRUE(railSelected("Spaces"));
  EXPECT_FALSE(railSelected("Media"));

  press(harness.system, libraryWindow(), Key::escape);
  harness.loop.runPending();
  EXPECT_FALSE(window.state->libraryOpen());
  EXPECT_FALSE(libraryWindow().isVisible());

  // The button opens it again at the first press.
  clickLibraryButton(window);
  EXPECT_TRUE(libraryWindow().isVisible());
}

TEST_F(LibraryWindowTest, TheSectionChosenInTheRailOrWrittenBeforeOpeningIsTheOneShown) {
  launch();
  app::SidebarWindow& window = windowAt(0);
  harness.app->showLibrary(*window.state, app::LibraryRequest::open);
  harness.loop.runPending();
  clickAt(harness.system, libraryWindow(), frameIn(library().panel()->host(), "Media").center());
  harness.loop.runPending();
  EXPECT_TRUE(railSelected("Media"));
  EXPECT_EQ(harness.defaults().stringValue(app::LibrarySectionPreference::key), "Media");

  // The loop is not pumped between the Escape and the next opening, so work left over from closing
  // must not hide the Library again.
  press(harness.system, libraryWindow(), Key::escape);
  harness.app->showLibrary(*window.state, app::LibraryRequest::open);
  harness.loop.runPending();
  EXPECT_TRUE(railSelected("Media"));

  // A shortcut names its section just before opening.
  press(harness.system, libraryWindow(), Key::escape);
  // The name is written while the Library is closed, so the section has to be read anew at each
  // opening and not kept from the last one.
  harness.defaults().set(app::LibrarySectionPreference::key, "Downloads");
  harness.app->showLibrary(*window.state, app::LibraryRequest::open);
  harness.loop.runPending();
  EXPECT_TRUE(railSelected("Downloads"));

  // A name that is no section shows Spaces.
  press(harness.system, libraryWindow(), Key::escape);
  harness.defaults().set(app::LibrarySectionPreference::key, "Bookmarks");
  harness.app->showLibrary(*window.state, app::LibraryRequest::open);
  harness.loop.runPending();
  EXPECT_TRUE(railSelected("Spaces"));
}

TEST_F(LibraryWindowTest, TwoWindowsOpenTheLibraryInTurnAndEscapeAndUndoActOnTheLastOne) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  harness.loop.runPending();
  app::SidebarWindow& first = windowAt(0);
  app::SidebarWindow& second = windowAt(1);
  // Both show "Play"; a tab of "Work" goes to the archive.
  first.state->selectSpaceAt(1);
  second.state->selectSpaceAt(1);
  first.state->close("T3");
  ASSERT_FALSE(first.state->find("T3"));

  harness.app->showLibrary(*first.state, app::LibraryRequest::open);
  harness.loop.runPending();
  EXPECT_EQ(library().state(), first.state);
  press(harness.system, libraryWindow(), Key::escape);
  EXPECT_FALSE(first.state->libraryOpen());
  EXPECT_FALSE(libraryWindow().isVisible());

  harness.app->showLibrary(*second.state, app::LibraryRequest::open);
  harness.loop.runPending();
  EXPECT_EQ(library().state(), second.state);
  EXPECT_TRUE(libraryWindow().isVisible());
  // Opening the Library for a window's state also makes that window the active one, though nothing
  // was clicked in it.
  EXPECT_EQ(app.activeWindow(), &second);

  // Undo reopens the tab through the second window's state: it shows the
  // tab's Space, the first stays where it was.
  press(harness.system, libraryWindow(), Key::z, Modifiers::control());
  // The tab was closed through the first state and reopened through the second, yet the first
  // finds it again: the tabs are shared between windows, while the Space shown belongs to each.
  EXPECT_TRUE(first.state->find("T3"));
  EXPECT_EQ(second.state->spaceIndex(), 0);
  EXPECT_EQ(first.state->spaceIndex(), 1);

  press(harness.system, libraryWindow(), Key::escape);
  EXPECT_FALSE(second.state->libraryOpen());
  EXPECT_FALSE(libraryWindow().isVisible());
}

TEST_F(LibraryWindowTest, OpeningFromAnotherWindowWhileOpenLeavesTheFirstReadyToOpenItAgain) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  harness.loop.runPending();
  app::SidebarWindow& first = windowAt(0);
  app::SidebarWindow& second = windowAt(1);
  // Both requests arrive before the loop runs, so the second has to take the Library over while
  // the first is still being carried out.
  harness.app->showLibrary(*first.state, app::LibraryRequest::open);
  harness.app->showLibrary(*second.state, app::LibraryRequest::open);
  harness.loop.runPending();
  // If the first state stayed marked as open, it would claim a Library that now shows another
  // window's state. The same is checked the other way round below.
  EXPECT_FALSE(first.state->libraryOpen());
  EXPECT_TRUE(libraryWindow().isVisible());
  EXPECT_EQ(library().state(), second.state);

  harness.app->showLibrary(*first.state, app::LibraryRequest::open);
  harness.loop.runPending();
  EXPECT_EQ(library().state(), first.state);
  EXPECT_FALSE(second.state->libraryOpen());
  EXPECT_TRUE(libraryWindow().isVisible());
}

TEST_F(LibraryWindowTest, ClosingTheWindowItShowsForClosesTheLibraryAndOnlyThatOne) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  harness.loop.runPending();
  app::SidebarWindow& first = windowAt(0);
  app::SidebarWindow& second = windowAt(1);
  harness.app->showLibrary(*second.state, app::LibraryRequest::open);
  harness.loop.runPending();
  ASSERT_TRUE(libraryWindow().isVisible());

  // Another window closing leaves it.
  app.closeSidebarWindow(&first);
  harness.loop.runPending();
  EXPECT_TRUE(libraryWindow().isVisible());

  // Its own window closing (the last one: hidden, not removed) takes it.
  app.closeSidebarWindow(&second);
  harness.loop.runPending();
  EXPECT_FALSE(libraryWindow().isVisible());
}

// The panel's keys, with and without a focused text field.
// The image drawn beside the first text `title` in the panel, on the same
// line and before it: a row's favicon; null when the row draws none.
const ui::Node* imageBeside(const ui::Node& root, const std::string& title) {
  const ui::Node* text = nullptr;
  std::vector<const ui::Node*> images;
  // A lambda cannot name itself, so it is passed to itself as the first argument in order to
  // recurse.
  auto walk = [&](auto& self, const ui::Node& node) -> void {
    if (!text && node.text() == title) text = &node;
    if (node.kind() == "image") images.push_back(&node);
    for (const auto& child : node.children()) self(self, *child);
  };
  walk(walk, root);
  if (!text) return nullptr;
  for (const ui::Node* image : images) {
    const base::Rect frame = image->frame();
    const double middle = frame.center().y;
    // The image must end left of the text with a gap under 24, and its middle may lie up to 8
    // above or below the text. For a text starting at x 40 and spanning y 100 to 116, an image
    // ending at 32 with its middle at 108 matches, while one ending at 16 does not.
    if (frame.maxX() <= text->frame().minX() && text->frame().minX() - frame.maxX() < 24 &&
        middle >= text->frame().minY() - 8 && middle <= text->frame().maxY() + 8) {
      return image;
    }
  }
  return nullptr;
}

TEST_F(LibraryWindowTest, RowsOfTabsWhoseFaviconIsCachedShowItInTheSpacesAndTheArchive) {
  // The Library reads the same favicons as the sidebar's rows: the
  // application's one cache.
  app::FaviconCache& cache = app::FaviconCache::shared();
  std::vector<unsigned char> pixels(16 * 16 * 4);
  // Each pixel takes four bytes, and setting the first and last of them to 255 makes it opaque
  // red.
  for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = 255;
  auto red = std::make_shared<const ui::Bitmap>(ui::Bitmap::fromRgba(16, 16, pixels.data()));
  const std::vector<std::string> ids{"T1", "T2", "T3"};
  // The entries are keyed by tab id and put in place before the launch, so the rows find an answer
  // waiting for all three tabs.
  cache.images()["T1"] = red;
  cache.images()["T2"] = nullptr;  // known to have none
  cache.images()["T3"] = red;
  // The cache outlives this test, so its entries have to go even when an ASSERT returns early; a
  // destructor covers both ways out. The ids are declared before the guard because it still reads
  // them while it is being destroyed.
  struct Forget {
    app::FaviconCache& cache;
    const std::vector<std::string>& ids;
    ~Forget() {
      for (const std::string& id : ids) cache.images().erase(id);
    }
  } forget{cache, ids};

  launch();
  app::SidebarWindow& window = windowAt(0);
  // Closing T3 moves it to the archive, which gives the second half of the test a row with a
  // cached icon.
  window.state->close("T3");
  harness.app->showLibrary(*window.state, app::LibraryRequest::open);
  harness.loop.runPending();
  ASSERT_TRUE(railSelected("Spaces"));
  const ui::Node& spaces = library().panel()->host().host().layout();
  // The rows are looked up by title, which works because these tabs carry their ids as titles.
  EXPECT_NE(imageBeside(spaces, "T1"), nullptr);
  EXPECT_EQ(imageBeside(spaces, "T2"), nullptr);

  clickAt(harness.system, libraryWindow(), frameIn(library().panel()->host(), "Archived Tabs").center());
  harness.loop.runPending();
  ASSERT_TRUE(railSelected("Archived Tabs"));
  // The layout is fetched again because the click changed the section; nodes taken from the
  // earlier tree should not be used past that point.
  const ui::Node& archive = library().panel()->host().host().layout();
  EXPECT_NE(imageBeside(archive, "T3"), nullptr);
}

// The context is built from the system, loop and text engine, and the recorder from the context,
// so the members must stay in this order.
class KeyablePanelTest : public ::testing::Test {
 protected:
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController recording{context};
};

TEST_F(KeyablePanelTest, EscapeAlwaysClosesAndUndoKeysUndoUnlessTheFieldIsEdited) {
  struct Case {
    Key key;
    Modifiers modifiers;
    bool fieldFocused;
    int escapes;
    int undos;
  };
  // Undo needs Control or Super alone with Z: adding Shift or Alt, or pressing Z by itself, does
  // nothing. While the field is edited the chord is left to the field, but Escape closes in either
  // case.
  const Case cases[] = {
      {Key::escape, {}, false, 1, 0},
      {Key::escape, {}, true, 1, 0},
      {Key::z, Modifiers::control(), false, 0, 1},
      {Key::z, Modifiers::super(), false, 0, 1},
      {Key::z, Modifiers::control(), true, 0, 0},
      {Key::z, Modifiers::super(), true, 0, 0},
      {Key::z, Modifiers::control() | Modifiers::shift(), false, 0, 0},
      {Key::z, Modifiers::control() | Modifiers::alt(), false, 0, 0},
      {Key::z, {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Both closures of the binding share ownership of the string, so it lives as long as the view
    // that reads and writes it.
    auto query = std::make_shared<std::string>();
    ui::View field = ui::TextField("Search", ui::Binding<std::string>([query] { return *query; },
                                                                      [query](std::string v) { *query = v; }));
    // Each case gets a new panel, so neither focus nor counts carry over from the case before.
    app::KeyablePanel panel(context, {0, 0, 400, 300}, ui::VStack(0, {field, ui::Spacer()}), app::Headless::no);
    int escapes = 0;
    int undos = 0;
    panel.onEscape = [&] { ++escapes; };
    panel.onUndo = [&] { ++undos; };
    panel.window().orderFront();
    loop.runPending();
    if (c.fieldFocused) {
      // The field is at the top of the stack, so a point 8 down lands in it. The assertion stops
      // the test if the click missed, as the focused cases would otherwise test the unfocused
      // panel.
      clickAt(system, panel.window(), {20, 8});
      ASSERT_TRUE(panel.host().editingText());
    }
    press(system, panel.window(), c.key, c.modifiers);
    EXPECT_EQ(escapes, c.escapes) << base::describe(base::KeyChord{c.key, c.modifiers}) << " " << c.fieldFocused;
    EXPECT_EQ(undos, c.undos) << base::describe(base::KeyChord{c.key, c.modifiers}) << " " << c.fieldFocused;
  }
}

TEST_F(KeyablePanelTest, EscapeAndUndoAreTakenEvenWithoutHooks) {
  app::KeyablePanel panel(context, {0, 0, 400, 300}, ui::Spacer(), app::Headless::no);
  // A true result means the panel has used up the key, even with no onEscape or onUndo set.
  // Control, Shift and Z is not one of its keys and is reported as not taken.
  EXPECT_TRUE(panel.handleKey(KeyEvent{.key = Key::escape}));
  EXPECT_TRUE(panel.handleKey(KeyEvent{.key = Key::z, .modifiers = Modifiers::control()}));
  EXPECT_FALSE(panel.handleKey(KeyEvent{.key = Key::z, .modifiers = Modifiers::control() | Modifiers::shift()}));
}

}  // namespace
