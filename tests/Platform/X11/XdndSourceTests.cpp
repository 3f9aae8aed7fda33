// Drags out of our windows into another program's, under Xvfb and openbox:
// the driver's second connection plays a program that takes drops. Every
// wait is bounded by the driver's watchdog.

#include "Platform/X11/XdndSource.hpp"

#include <gtest/gtest.h>

#include "Platform/X11/X11Driver.hpp"
#include "Platform/X11/X11WindowSystem.hpp"

namespace platform::x11::testing {
namespace {

using Messages = std::vector<std::string>;

class XdndSourceTest : public ::testing::Test {
 protected:
  XdndSourceTest() {
    source->orderFront();
    driver.settle();
  }

  // Root coordinates of a model point.
  std::pair<int, int> root(base::Point p) {
    return {static_cast<int>(p.x), static_cast<int>(system.desktopFrame().height() - p.y)};
  }

  // Moves the drag to `p` over `target` and waits until the target has seen
  // the position and we have its answer.
  void moveOver(OutwardDrag& drag, WindowId target, base::Point p) {
    std::size_t seen = driver.dropTarget(target).positions.size();
    drag.move(p);
    ASSERT_TRUE(driver.waitUntil([&] { return driver.dropTarget(target).positions.size() > seen; }));
    driver.settle();
    EXPECT_EQ(driver.dropTarget(target).positions.back(), root(p));
  }

  // What another program that asks for the dragged files without a time
  // is given: the drag's, else the newest dropped transfer still waiting for
  // its target's answer; nothing once none is left.
  std::optional<std::string> offered() { return driver.readSelectionElsewhere("XdndSelection", "text/uri-list"); }

  bool lastMessageIs(WindowId target, const std::string& message) {
    return driver.waitUntil([&] {
      const auto& messages = driver.dropTarget(target).messages;
      return !messages.empty() && messages.back() == message;
    });
  }

  X11Driver driver;
  X11WindowSystem& system = driver.x11();
  // The window the drags begin in, away from the targets.
  std::unique_ptr<Window> source = system.createWindow({.kind = WindowKind::panel, .frame = {0, 0, 100, 100}});
};

TEST(XdndUriListTest, FilesBecomeFileUrlsWithEveryOtherByteEscaped) {
  struct Case {
    std::vector<std::string> files;
    std::string list;
  };
  const Case cases[] = {
      {{"/home/ana/notes.txt"}, "file:///home/ana/notes.txt\r\n"},
      {{"/tmp/My Files/résumé 100%.txt"}, "file:///tmp/My%20Files/r%C3%A9sum%C3%A9%20100%25.txt\r\n"},
      {{"/srv/a#b?c&d=e+f;g.png", "/x/~keep-this_.txt"},
       "file:///srv/a%23b%3Fc%26d%3De%2Bf%3Bg.png\r\nfile:///x/~keep-this_.txt\r\n"},
      {{"relative/path.txt", "", "/kept"}, "file:///kept\r\n"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(XdndSource::uriList(c.files), c.list) << c.list;
}

TEST_F(XdndSourceTest, ADroppedFileWithSpacesAndNonAsciiBytesArrivesAsAUriList) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300});
  auto drag = system.beginOutwardDrag(*source, {{"/tmp/My Files/résumé 100%.txt", "/srv/b#2.png"}});
  moveOver(*drag, target, {500, 400});
  moveOver(*drag, target, {600, 450});
  const auto& seen = driver.dropTarget(target);
  EXPECT_EQ(seen.version, 5);
  EXPECT_EQ(seen.types, std::vector<unsigned long>{driver.atom("text/uri-list")});
  EXPECT_EQ(driver.readSelectionElsewhere("XdndSelection", "TARGETS"), "TARGETS text/uri-list");

  EXPECT_TRUE(drag->drop({600, 450}));
  drag.reset();  // the handing over goes on without it
  ASSERT_TRUE(driver.waitUntil([&] { return seen.received.size() == 1; }));
  EXPECT_EQ(seen.received[0], "file:///tmp/My%20Files/r%C3%A9sum%C3%A9%20100%25.txt\r\nfile:///srv/b%232.png\r\n");
  EXPECT_EQ(seen.messages, (Messages{"enter", "position", "position", "drop"}));
  // The target's finish reached us before this question: a transfer still
  // waiting would be offered to it.
  EXPECT_EQ(offered(), std::nullopt) << "the transfer ends when the target says it finished";
}

TEST_F(XdndSourceTest, AWindowWithAProxyIsReachedThroughIt) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300}, X11Driver::ThroughProxy::yes);
  auto drag = system.beginOutwardDrag(*source, {{"/tmp/a.txt"}});
  moveOver(*drag, target, {600, 450});
  EXPECT_TRUE(drag->drop({600, 450}));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.dropTarget(target).received.size() == 1; }));
}

TEST_F(XdndSourceTest, ARefusingTargetIsLeftAndTheDropAnswersFalse) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300});
  driver.dropTarget(target).accepts = false;
  auto drag = system.beginOutwardDrag(*source, {{"/tmp/a.txt"}});
  moveOver(*drag, target, {600, 450});
  EXPECT_FALSE(drag->drop({600, 450}));
  ASSERT_TRUE(lastMessageIs(target, "leave"));
  drag.reset();
  driver.settle();
  EXPECT_EQ(driver.dropTarget(target).messages, (Messages{"enter", "position", "leave"}));
  EXPECT_TRUE(driver.dropTarget(target).received.empty());
}

TEST_F(XdndSourceTest, ComingBackOverOurWindowsOrCancellingTellsTheTargetTheDragLeft) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300});
  auto drag = system.beginOutwardDrag(*source, {{"/tmp/a.txt"}});
  moveOver(*drag, target, {600, 450});
  drag->leave();
  ASSERT_TRUE(lastMessageIs(target, "leave"));

  moveOver(*drag, target, {620, 450});
  drag.reset();  // Escape
  ASSERT_TRUE(lastMessageIs(target, "leave"));
  EXPECT_EQ(driver.dropTarget(target).messages,
            (Messages{"enter", "position", "leave", "enter", "position", "leave"}));
}

TEST_F(XdndSourceTest, OurWindowsArePassedOverAndAnotherProgramsWindowInFrontHidesTheTarget) {
  WindowId target = driver.addDropTarget({200, 200, 600, 400});
  WindowId cover = driver.addForeignWindow({600, 200, 300, 400}, 4800, "cover", "Cover");
  // A panel over the target's left part and the preview that follows the pointer.
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {200, 200, 200, 400}});
  auto preview = system.createWindow({.kind = WindowKind::popup, .frame = {290, 390, 40, 40}});
  panel->orderFront();
  preview->orderFront();
  driver.settle();
  ASSERT_TRUE(driver.waitUntil([&] {
    auto order = driver.serverStacking({panel->id(), preview->id(), target, cover});
    return std::ranges::find(order, panel->id()) < std::ranges::find(order, target);
  }));

  auto drag = system.beginOutwardDrag(*source, {{"/tmp/a.txt"}});
  moveOver(*drag, target, {300, 400});  // under the preview and the panel
  moveOver(*drag, target, {500, 400});
  drag->move({700, 400});  // over the cover
  ASSERT_TRUE(lastMessageIs(target, "leave"));
  EXPECT_FALSE(drag->drop({700, 400}));
  driver.settle();
  EXPECT_EQ(driver.dropTarget(target).messages, (Messages{"enter", "position", "position", "leave"}));
}

TEST_F(XdndSourceTest, OnlyTheNewestPositionWaitsForAnUnansweredStatus) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300});
  auto& seen = driver.dropTarget(target);
  seen.holdsStatus = true;
  auto drag = system.beginOutwardDrag(*source, {{"/tmp/a.txt"}});
  drag->move({500, 400});
  ASSERT_TRUE(driver.waitUntil([&] { return seen.positions.size() == 1; }));
  drag->move({510, 400});
  drag->move({520, 410});
  driver.settle();
  EXPECT_EQ(seen.positions.size(), 1u) << "one position at a time";

  driver.answerHeld(target);
  ASSERT_TRUE(driver.waitUntil([&] { return seen.positions.size() == 2; }));
  EXPECT_EQ(seen.positions[1], root({520, 410}));

  // A drop while the status is still missing waits only a moment, then gives up.
  EXPECT_FALSE(drag->drop({520, 410}));
  ASSERT_TRUE(lastMessageIs(target, "leave"));
  EXPECT_EQ(seen.messages, (Messages{"enter", "position", "position", "leave"}));
}

TEST_F(XdndSourceTest, AnEmptyOfferSendsNothingAndIsNotDropped) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300});
  for (const std::vector<std::string>& files : {std::vector<std::string>{}, std::vector<std::string>{"a.txt"}}) {
    auto drag = system.beginOutwardDrag(*source, {files});
    drag->move({600, 450});
    driver.settle();
    EXPECT_FALSE(drag->drop({600, 450}));
  }
  driver.settle();
  EXPECT_TRUE(driver.dropTarget(target).messages.empty());
}

TEST_F(XdndSourceTest, ATargetThatNeverFinishesDoesNotHoldUpTheNextDrag) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300});
  auto& seen = driver.dropTarget(target);
  seen.finishes = false;
  // The second drag begins halfway through the first transfer's wait.
  const double half = XdndSource::transferWait / 2;
  for (const char* file : {"/tmp/first.txt", "/tmp/second.txt"}) {
    SCOPED_TRACE(file);
    const std::size_t before = seen.received.size();
    auto drag = system.beginOutwardDrag(*source, {{file}});
    moveOver(*drag, target, {600, 450});
    EXPECT_TRUE(drag->drop({600, 450}));
    drag.reset();
    ASSERT_TRUE(driver.waitUntil([&] { return seen.received.size() == before + 1; }));
    driver.loop().advance(half);
    // What is offered now is the newest transfer still waiting.
    EXPECT_EQ(offered(), std::string("file://") + file + "\r\n") << "the transfer still waits for an answer";
  }
  EXPECT_EQ(seen.received, (std::vector<std::string>{"file:///tmp/first.txt\r\n", "file:///tmp/second.txt\r\n"}));
  driver.loop().advance(half);
  EXPECT_EQ(offered(), std::nullopt) << "both transfers give up in the end";
}

TEST_F(XdndSourceTest, StrangersMessagesAndRequestsForOtherTypesChangeNothing) {
  WindowId target = driver.addDropTarget({400, 300, 400, 300});
  WindowId stranger = driver.addForeignWindow({900, 300, 200, 200}, 4801, "stranger", "Stranger");
  auto& seen = driver.dropTarget(target);
  seen.accepts = false;
  auto drag = system.beginOutwardDrag(*source, {{"/tmp/a.txt"}});
  moveOver(*drag, target, {600, 450});

  // An acceptance from a window we are not talking to, garbage, a finish for
  // no transfer, and questions for types we never offered.
  long copy = static_cast<long>(driver.atom("XdndActionCopy"));
  driver.sendClientMessage(seen.source, "XdndStatus", 32, {});
  driver.sendClientMessage(seen.source, "XdndFinished", 32, {static_cast<long>(stranger), 1, copy});
  driver.sendClientMessage(seen.source, "XdndStatus", 8, {static_cast<long>(target), 3, 0, 0, copy});
  driver.sendClientMessage(seen.source, "XdndStatus", 32, {static_cast<long>(stranger), 3, 0, 0, copy});
  EXPECT_EQ(driver.readSelectionElsewhere("XdndSelection", "UTF8_STRING"), std::nullopt);
  EXPECT_EQ(driver.readSelectionElsewhere("XdndSelection", "text/uri-list"), "file:///tmp/a.txt\r\n");

  EXPECT_FALSE(drag->drop({600, 450})) << "the target itself refused";
  ASSERT_TRUE(lastMessageIs(target, "leave"));
  EXPECT_EQ(driver.readSelectionElsewhere("XdndSelection", "text/uri-list"), std::nullopt)
      << "nothing is offered once the drag is over";
}

TEST_F(XdndSourceTest, ATargetThatVanishesMidDragLeavesNothingStuck) {
  WindowId doomed = driver.addDropTarget({100, 300, 300, 300});
  WindowId target = driver.addDropTarget({500, 300, 300, 300});
  auto drag = system.beginOutwardDrag(*source, {{"/tmp/a.txt"}});
  moveOver(*drag, doomed, {200, 400});
  driver.destroyForeignWindow(doomed);
  drag->move({210, 400});
  driver.settle();
  EXPECT_FALSE(drag->drop({210, 400}));

  drag = system.beginOutwardDrag(*source, {{"/tmp/b.txt"}});
  moveOver(*drag, target, {600, 400});
  EXPECT_TRUE(drag->drop({600, 400}));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.dropTarget(target).received.size() == 1; }));
}

}  // namespace
}  // namespace platform::x11::testing
