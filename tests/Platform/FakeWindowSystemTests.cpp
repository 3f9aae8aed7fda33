/*
 * Checks the fake window system in two ways: through shared contract functions, which reach it by
 * way of a driver that forwards calls, and through tests of the fake's own behaviour. A test sets
 * the scene with foreign windows, acts through windows, drags or hot keys, then reads back what
 * the fake recorded, such as requests, stacking order or drag records. Handles created from a fake
 * are declared after it, so they are destroyed first. Two tests break that order on purpose, to
 * show that a drag and a hot key registration may outlive their system.
 */
#include "Platform/FakeWindowSystem.hpp"

#include <gtest/gtest.h>

#include "Platform/WindowSystemContract.hpp"

namespace platform {
namespace {

using Kind = FakeWindowSystem::Request::Kind;

// Lets the contract functions play the part of other clients. The fake has finished its work when
// a call returns, so nothing here waits.
class FakeDriver final : public contract::Driver {
 public:
  WindowSystem& system() override { return fake; }
  // When neither instance nor class gives an identity, the window is still added, with an empty
  // application name.
  WindowId addForeignWindow(const base::Rect& frame, int pid, const std::string& instance,
                            const std::string& className) override {
    return fake.addForeignWindow({.pid = pid,
                                  .application = applicationIdentity(instance, className).value_or(""),
                                  .frame = frame});
  }
  void raiseForeignWindow(WindowId id) override { fake.raiseForeignWindow(id); }
  void pressKey(const KeyChord& chord) override { fake.pressKey(chord); }
  void holdHotKeyElsewhere(const KeyChord& chord) override { fake.holdHotKeyElsewhere(chord); }
  std::optional<std::string> clipboardReadElsewhere() override { return fake.clipboard(); }
  // Evaluates the condition once, with no loop or timeout: a condition that does not hold yet
  // counts as failed.
  bool waitUntil(const std::function<bool()>& condition) override { return condition(); }
  void settle() override {}

  FakeWindowSystem fake;
};

class FakeWindowSystemContract : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so hot keys, clipboard text and windows do not
  // carry over from one contract test to the next.
  FakeDriver driver;
};

TEST_F(FakeWindowSystemContract, APanelIsKeptDirectlyAboveAnotherClientsWindow) {
  contract::panelKeptDirectlyAboveAnotherClientsWindow(driver);
}
TEST_F(FakeWindowSystemContract, OrderingAboveAnUnknownWindowFails) {
  contract::orderingAboveAnUnknownWindowFails(driver);
}
TEST_F(FakeWindowSystemContract, OrderingAnOrdinaryWindowAboveAnotherFails) {
  contract::orderingAnOrdinaryWindowAboveAnotherFails(driver);
}
TEST_F(FakeWindowSystemContract, TheWindowListNamesAnotherClientsWindow) {
  contract::windowListNamesAnotherClientsWindow(driver);
}
TEST_F(FakeWindowSystemContract, AHotKeyRunsWhenPressedAndStopsWhenReleased) {
  contract::hotKeyRunsWhenPressedAndStopsWhenReleased(driver);
}
TEST_F(FakeWindowSystemContract, AHotKeyHeldByAnotherClientIsReportedAsAFailure) {
  contract::hotKeyHeldByAnotherClientIsReportedAsAFailure(driver);
}
TEST_F(FakeWindowSystemContract, AHotKeyRegisteredTwiceIsReportedAsAFailure) {
  contract::hotKeyRegisteredTwiceIsReportedAsAFailure(driver);
}
TEST_F(FakeWindowSystemContract, ClipboardTextIsReadBackByUsAndByAnotherClient) {
  contract::clipboardTextIsReadBackByUsAndByAnotherClient(driver);
}

TEST(FakeWindowSystem, RecordsWhatTheApplicationAskedFor) {
  FakeWindowSystem fake;
  auto panel = fake.createWindow({.kind = WindowKind::panel, .frame = {0, 0, 257, 800}});
  WindowId browser = fake.addForeignWindow({.pid = 7, .application = "com.google.Chrome", .frame = {261, 0, 900, 800}});
  // Drops whatever the set-up logged, so that the expected list can begin at setFrame.
  fake.clearRequests();

  panel->setFrame({4, 0, 257, 800});
  panel->orderFront();
  panel->setAlpha(0.5);
  // The panel must already be on screen here, which is why orderFront comes earlier; ordering a
  // hidden panel above a window fails.
  ASSERT_TRUE(fake.orderAbove(*panel, browser).ok());
  fake.setClipboardText("copied");
  fake.beep();
  panel->orderOut();

  std::vector<FakeWindowSystem::Request> expected{
      {.kind = Kind::setFrame, .window = panel->id(), .frame = {4, 0, 257, 800}},
      {.kind = Kind::orderFront, .window = panel->id()},
      {.kind = Kind::setAlpha, .window = panel->id(), .alpha = 0.5},
      {.kind = Kind::orderAbove, .window = panel->id(), .other = browser},
      {.kind = Kind::setClipboard, .text = "copied"},
      {.kind = Kind::beep},
      {.kind = Kind::orderOut, .window = panel->id()},
  };
  // Comparing the whole vector makes an extra, missing or reordered request fail the test, not
  // only a wrong value.
  EXPECT_EQ(fake.requests(), expected);
  EXPECT_EQ(fake.requests(Kind::orderAbove).size(), 1u);
}

// The browser's id is valid and only orderFront is left out, so the failure comes from the panel
// being hidden.
TEST(FakeWindowSystem, OrderingAPanelThatIsNotOnScreenFails) {
  FakeWindowSystem fake;
  auto panel = fake.createWindow({});
  WindowId browser = fake.addForeignWindow({.frame = {0, 0, 100, 100}});
  EXPECT_FALSE(fake.orderAbove(*panel, browser).ok());
}

// Either call ends the tie made by orderAbove. If the tie remained, raising the page would bring
// the panel along and the order would be panel, page, other.
TEST(FakeWindowSystem, APanelOrderedFrontOrOutNoLongerFollowsItsPage) {
  for (bool front : {true, false}) {
    SCOPED_TRACE(front ? "ordered front" : "ordered out and in");
    FakeWindowSystem fake;
    WindowId page = fake.addForeignWindow({.frame = {0, 0, 100, 100}});
    auto panel = fake.createWindow({});
    panel->orderFront();
    ASSERT_TRUE(fake.orderAbove(*panel, page).ok());
    if (front) {
      panel->orderFront();
    } else {
      panel->orderOut();
      panel->orderFront();
    }
    // A new foreign window goes to the front, which gives other, panel, page. Raising the page
    // then gives page, other, panel: order() runs from front to back.
    WindowId other = fake.addForeignWindow({.frame = {0, 0, 100, 100}});
    fake.raiseForeignWindow(page);
    EXPECT_EQ(fake.order(), (std::vector<WindowId>{page, other, panel->id()}));
  }
}

// Closing the page removes only the page from the order. Its id is unknown from then on, so
// ordering above it fails although the panel is still on screen.
TEST(FakeWindowSystem, AClosedPageLeavesItsPanelWhereItStands) {
  FakeWindowSystem fake;
  WindowId page = fake.addForeignWindow({.frame = {0, 0, 100, 100}});
  auto panel = fake.createWindow({});
  panel->orderFront();
  ASSERT_TRUE(fake.orderAbove(*panel, page).ok());
  fake.closeForeignWindow(page);
  EXPECT_EQ(fake.order(), (std::vector<WindowId>{panel->id()}));
  EXPECT_FALSE(fake.orderAbove(*panel, page).ok());
}

TEST(FakeWindowSystem, OurWindowsAppearInTheListWithOurProcessAndIdentity) {
  FakeWindowSystem fake;
  auto shown = fake.createWindow({.frame = {10, 20, 257, 300}});
  auto hidden = fake.createWindow({.frame = {0, 0, 50, 50}});
  shown->orderFront();
  auto list = fake.windowList();
  // The hidden window counts too: the list holds windows that are not on screen and marks them
  // with onScreen. The assertion also guards the indexing below.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, shown->id());
  EXPECT_TRUE(list[0].ours);
  EXPECT_TRUE(list[0].onScreen);
  EXPECT_EQ(list[0].pid, fake.ourPid());
  EXPECT_EQ(list[0].application, identity::quorvel);
  EXPECT_EQ(list[0].frame, (base::Rect{10, 20, 257, 300}));
  EXPECT_FALSE(list[1].onScreen);
}

TEST(FakeWindowSystem, ADestroyedWindowLeavesTheList) {
  FakeWindowSystem fake;
  auto window = fake.createWindow({});
  window->orderFront();
  // The caller owns the window, and destroying the handle is what takes it out of the system.
  window.reset();
  EXPECT_TRUE(fake.windowList().empty());
}

TEST(FakeWindowSystem, TheForeignWindowUnderAPointIsTheFrontmostOnScreenLookingThroughOurs) {
  FakeWindowSystem fake;
  WindowId back = fake.addForeignWindow({.frame = {0, 0, 400, 400}});
  WindowId front = fake.addForeignWindow({.frame = {100, 100, 100, 100}});
  auto ours = fake.createWindow({.kind = WindowKind::panel, .frame = {0, 0, 400, 400}});
  ours->orderFront();
  // Our panel covers this point and is in front, yet it is passed over. Of the two foreign windows
  // that contain the point, the one added later is in front.
  EXPECT_EQ(fake.foreignWindowAt({150, 150}), front);
  EXPECT_EQ(fake.foreignWindowAt({50, 50}), back);
  // An id of 0 means that no foreign window is there: x = 500 lies beyond the right edge at 400.
  EXPECT_EQ(fake.foreignWindowAt({500, 50}), 0u);
  fake.setForeignOnScreen(front, false);
  EXPECT_EQ(fake.foreignWindowAt({150, 150}), back);
  // Raised while the other window is hidden. Showing that window again does not bring it to the
  // front, so the raised one is still found.
  fake.raiseForeignWindow(back);
  fake.setForeignOnScreen(front, true);
  EXPECT_EQ(fake.foreignWindowAt({150, 150}), back);
}

TEST(FakeWindowSystem, AnOutwardDragIsRecordedAndDroppedOnTheWindowUnderThePointerThatTakesDrops) {
  FakeWindowSystem fake;
  auto panel = fake.createWindow({.kind = WindowKind::panel, .frame = {0, 0, 257, 800}});
  WindowId files = fake.addForeignWindow({.frame = {300, 0, 400, 400}});
  fake.addForeignWindow({.frame = {300, 400, 400, 400}});  // takes no drops
  fake.acceptDrops(files, true);
  const DragOffer offer{{"/home/ada/a b.pdf"}};

  // The record of this drag is the last one in outwardDrags(), and it is updated in place as the
  // drag goes on, so back() can be read after each step.
  auto drag = fake.beginOutwardDrag(*panel, offer);
  drag->move({350, 500});
  EXPECT_EQ(fake.outwardDrags().back().over, 0u);  // over the window that takes no drops
  drag->move({350, 100});
  EXPECT_EQ(fake.outwardDrags().back().over, files);
  // Leaving clears the window under the pointer but does not end the drag: the next move is
  // recorded as usual.
  drag->leave();
  EXPECT_EQ(fake.outwardDrags().back().over, 0u);
  drag->move({360, 110});
  // The drop point goes into droppedAt and not into moves, which is why the expected record holds
  // three moves. The drop also sets over back to 0, while takenBy keeps the receiver.
  EXPECT_TRUE(drag->drop({360, 120}));
  drag->move({0, 0});  // nothing more once dropped
  // Destroying a drag that has already been dropped does not mark it as cancelled.
  drag.reset();
  const std::vector<FakeWindowSystem::OutwardDragRecord> expected{{
      .source = panel->id(),
      .offer = offer,
      .moves = {{350, 500}, {350, 100}, {360, 110}},
      .leaves = 1,
      .over = 0,
      .droppedAt = base::Point{360, 120},
      .takenBy = files,
      .cancelled = false,
  }};
  EXPECT_EQ(fake.outwardDrags(), expected);

  // Refused: a window that takes no drops, or one that stopped taking them.
  EXPECT_FALSE(fake.beginOutwardDrag(*panel, offer)->drop({350, 500}));
  fake.acceptDrops(files, false);
  // A refused drop still stores its point: droppedAt is {350, 100} while takenBy stays 0.
  // Acceptance is looked up at the time of the drag, so switching it off takes effect at once.
  EXPECT_FALSE(fake.beginOutwardDrag(*panel, offer)->drop({350, 100}));
  EXPECT_EQ(fake.outwardDrags().back().takenBy, 0u);
  EXPECT_EQ(fake.outwardDrags().back().droppedAt, (base::Point{350, 100}));
}

TEST(FakeWindowSystem, AnEmptyOfferIsTakenByNoOneAndADragGivenUpBeforeItsDropIsCancelled) {
  FakeWindowSystem fake;
  auto panel = fake.createWindow({.kind = WindowKind::panel, .frame = {0, 0, 257, 800}});
  WindowId files = fake.addForeignWindow({.frame = {300, 0, 400, 400}});
  fake.acceptDrops(files, true);

  auto empty = fake.beginOutwardDrag(*panel, {});
  // The point is over a window that takes drops, so only the empty offer can keep over at 0.
  empty->move({350, 100});
  EXPECT_EQ(fake.outwardDrags().back().over, 0u);
  EXPECT_FALSE(empty->drop({350, 100}));
  empty.reset();
  // A refused drop still ends the drag, so destroying it afterwards is no cancellation.
  EXPECT_FALSE(fake.outwardDrags().back().cancelled);

  auto given = fake.beginOutwardDrag(*panel, DragOffer{{"/tmp/x"}});
  given->move({350, 100});
  EXPECT_EQ(fake.outwardDrags().back().over, files);
  // Destroying the drag without a drop is how it is given up: cancelled is set, over is cleared
  // and droppedAt stays empty.
  given.reset();
  EXPECT_TRUE(fake.outwardDrags().back().cancelled);
  EXPECT_EQ(fake.outwardDrags().back().over, 0u);
  EXPECT_FALSE(fake.outwardDrags().back().droppedAt);

  // A drag outliving the window system does nothing.
  auto late = std::make_unique<FakeWindowSystem>();
  auto window = late->createWindow({});
  auto orphan = late->beginOutwardDrag(*window, DragOffer{{"/tmp/x"}});
  window.reset();
  late.reset();
  orphan->move({1, 1});
  EXPECT_FALSE(orphan->drop({1, 1}));
}

TEST(FakeWindowSystem, OneWindowIsKeyAtATimeAndAnotherApplicationInFrontTakesIt) {
  FakeWindowSystem fake;
  auto first = fake.createWindow({});
  auto second = fake.createWindow({});
  std::vector<std::string> changes;
  auto s1 = first->keyChanged.connect([&](bool key) { changes.push_back(key ? "first key" : "first not key"); });
  auto s2 = second->keyChanged.connect([&](bool key) { changes.push_back(key ? "second key" : "second not key"); });

  first->makeKey();
  // The old key window is told that it lost the key before the new one is told that it gained it;
  // the list of changes below fixes that order.
  second->makeKey();
  EXPECT_FALSE(first->isKey());
  EXPECT_TRUE(second->isKey());

  // Our own process coming to the front leaves the key window alone; a foreign pid takes the key
  // away, and the window announces it.
  fake.setFrontApplication(Application{.pid = fake.ourPid(), .identity = std::string(identity::quorvel)});
  EXPECT_TRUE(second->isKey());
  fake.setFrontApplication(Application{.pid = 99, .identity = "com.google.Chrome"});
  EXPECT_FALSE(second->isKey());
  EXPECT_EQ(changes, (std::vector<std::string>{"first key", "first not key", "second key", "second not key"}));
}

TEST(FakeWindowSystem, FrontApplicationAndScreenChangesAreAnnounced) {
  FakeWindowSystem fake;
  int front = 0;
  int screens = 0;
  auto s1 = fake.frontApplicationChanged.connect([&] { ++front; });
  auto s2 = fake.screensChanged.connect([&] { ++screens; });

  Application chrome{.pid = 5, .identity = "com.google.Chrome"};
  fake.setFrontApplication(chrome);
  fake.setFrontApplication(chrome);  // no change, no notice
  // Two screens set in one call give one notice, not one for each screen.
  fake.setScreens({{.id = 1, .frame = {0, 0, 800, 600}, .visibleFrame = {0, 0, 800, 575}},
                   {.id = 2, .frame = {800, 0, 1024, 768}, .visibleFrame = {800, 0, 1024, 768}}});
  EXPECT_EQ(front, 1);
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(fake.frontApplication(), chrome);
  EXPECT_EQ(fake.screens().size(), 2u);
  // The desktop is the rectangle around both screens: 800 + 1024 = 1824 wide, and as high as the
  // taller one, 768.
  EXPECT_EQ(fake.desktopFrame(), (base::Rect{0, 0, 1824, 768}));
}

TEST(FakeWindowSystem, AHotKeyActionMayReleaseItsOwnRegistration) {
  FakeWindowSystem fake;
  KeyChord chord{Key::s, Modifiers::control()};
  // Declared before the action, which captures it by reference and resets it while running. The
  // fake must therefore cope with a registration that vanishes in the middle of pressKey.
  base::Subscription registration;
  int presses = 0;
  registration = fake.registerHotKey(chord, [&] {
                       ++presses;
                       registration.reset();
                     }).value();
  EXPECT_TRUE(fake.pressKey(chord));
  // pressKey tells whether a registration answered the chord. The first press removed the only
  // one, so this returns false and the count stays at 1.
  EXPECT_FALSE(fake.pressKey(chord));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(fake.requests(Kind::unregisterHotKey).size(), 1u);
}

// The inner block destroys the fake first; the later reset must then do nothing instead of
// reaching for a system that is gone.
TEST(FakeWindowSystem, ARegistrationOutlivingTheSystemEndsQuietly) {
  base::Subscription registration;
  {
    FakeWindowSystem fake;
    registration = fake.registerHotKey({Key::t, Modifiers::control()}, [] {}).value();
  }
  registration.reset();
}

TEST(FakeWindowSystem, TheSurfaceFollowsTheFrameAndPresentingKeepsACopy) {
  FakeWindowSystem fake;
  auto window = fake.createWindow({.frame = {0, 0, 20, 10}});
  int redraws = 0;
  auto s = window->needsDisplay.connect([&] { ++redraws; });
  window->surface().fill(0xff112233);
  window->present();
  // Looks up the fake's own view of the window by id, which gives access to the presented image
  // and the count that the window interface is not used for here.
  auto* fakeWindow = fake.window(window->id());
  ASSERT_NE(fakeWindow, nullptr);
  EXPECT_EQ(fakeWindow->presentCount(), 1);
  // The last pixel of a 20 × 10 image, so the fill and the copy must both have reached the far
  // corner.
  EXPECT_EQ(fakeWindow->presented().pixel(19, 9), 0xff112233u);

  window->setFrame({5, 5, 20, 10});  // a move keeps the content
  EXPECT_EQ(redraws, 0);
  // A change of size, unlike a move, resizes the surface and asks for one redraw, since the old
  // content no longer fits.
  window->setFrame({5, 5, 30, 12});
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(window->surface().width(), 30);
  EXPECT_EQ(window->surface().height(), 12);
}

// The limit holds on both paths: 3 given at creation becomes 1, and -1 given to the setter becomes
// 0.
TEST(FakeWindowSystem, AlphaIsLimitedToZeroToOne) {
  FakeWindowSystem fake;
  auto window = fake.createWindow({.alpha = 3});
  EXPECT_EQ(window->alpha(), 1);
  window->setAlpha(-1);
  EXPECT_EQ(window->alpha(), 0);
}

TEST(FakeWindowSystem, InputAndUserRequestsReachTheWindow) {
  FakeWindowSystem fake;
  auto window = fake.createWindow({});
  std::vector<InputEvent> events;
  int closes = 0;
  int minimises = 0;
  auto s1 = window->input.connect([&](const InputEvent& e) { events.push_back(e); });
  auto s2 = window->closeRequested.connect([&] { ++closes; });
  auto s3 = window->minimizeRequested.connect([&] { ++minimises; });

  ScrollEvent scroll{.dx = -12, .precise = true, .phase = ScrollEvent::Phase::began};
  fake.send(*window, scroll);
  fake.requestClose(*window);
  fake.requestMinimize(*window);
  // Checked before events[0] is read. One event also shows that the close and minimise requests
  // travel by their own signals and not as input.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<ScrollEvent>(events[0]), scroll);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(minimises, 1);
}

}  // namespace
}  // namespace platform
