// Drags inside the application: a drag source offers plain text when the
// pointer moves with the button held, drop targets see the drag enter, move,
// leave and drop with locations in their own coordinates, and one session
// carries a drag from one window to another.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "UI/DragSession.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Point;
using base::Rect;

namespace {

struct Log {
  std::vector<std::string> lines;
  void add(std::string line) { lines.push_back(std::move(line)); }
};

std::string at(const DropInfo& info) {
  std::ostringstream out;
  out << info.location.x << "," << info.location.y;
  return out.str();
}

// The zones of a 40-point row: above, into (the middle) and below.
std::string zone(double y) {
  if (y < 40 * 0.28) return "above";
  if (y > 40 * 0.72) return "below";
  return "into";
}

// A row that can be dragged (carrying its id) and dropped on.
View row(const std::string& id, Log* log) {
  DropDelegate drop;
  drop.validate = [id](const DropInfo& info) { return info.text() != id; };  // not onto itself
  drop.entered = [log, id](const DropInfo& info) { log->add("enter " + id + " " + zone(info.location.y)); };
  drop.updated = [log, id](const DropInfo& info) { log->add("move " + id + " " + zone(info.location.y)); };
  drop.exited = [log, id](const DropInfo&) { log->add("exit " + id); };
  drop.perform = [log, id](const DropInfo& info) {
    log->add("drop " + info.text() + " " + zone(info.location.y) + " " + id + " at " + at(info));
    return true;
  };
  return Text(id)
      .frame({.maxWidth = infinity, .minHeight = 40})
      .contentShape(Shape::rectangle())
      .onTap([log, id] { log->add("tap " + id); })
      .onDrag([log, id] {
        log->add("begin " + id);
        return id;
      })
      .onDrop(drop)
      .id(id);
}

View list(std::vector<std::string> ids, Log* log) {
  std::vector<View> rows;
  for (const std::string& id : ids) rows.push_back(row(id, log));
  rows.push_back(Spacer());
  return VStack(0, rows);
}

}  // namespace

TEST(DragAndDrop, DragsARowFromOneListToAnotherWithDropLocations) {
  Log log;
  View lists = HStack(0, {list({"a1", "a2"}, &log).frame({.width = 100}),
                          list({"b1", "b2"}, &log).frame({.width = 100})});
  TestHost host(lists, {200, 200});
  std::shared_ptr<DragSession> started;
  base::Subscription s = host.host().dragStarted().connect([&](std::shared_ptr<DragSession> d) { started = d; });

  const Rect a1 = host.frameOfId("a1");
  const Rect b2 = host.frameOfId("b2");
  host.moveTo(a1.center());
  host.press(a1.center());
  host.moveTo({a1.midX() + 2, a1.midY()});  // within the threshold: nothing yet
  EXPECT_EQ(started, nullptr);
  host.moveTo({a1.midX() + 10, a1.midY()});
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->text(), "a1");
  EXPECT_EQ(started->preview()->width(), 100);
  EXPECT_EQ(started->grab(), Point(50, 20));

  host.moveTo({b2.midX(), b2.minY() + 5});
  host.moveTo({b2.midX(), b2.minY() + 20});
  host.moveTo({b2.midX(), b2.minY() + 35});
  host.moveTo({150, 150});  // below the rows: no target
  host.moveTo({b2.midX(), b2.minY() + 30});
  bool dropped = false;
  base::Subscription e = started->ended().connect([&](bool taken) { dropped = taken; });
  host.release({b2.midX() + 3, b2.minY() + 30});
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(started->active());
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "begin a1",
                           "enter b2 above", "move b2 into", "move b2 below", "exit b2",
                           "enter b2 below",
                           "drop a1 below b2 at 53,30",
                       }));
  // The press that began the drag was no click.
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "tap a1"), 0);
}

TEST(DragAndDrop, ATargetThatRefusesTheDragIsNeverEnteredAndADropOutsideIsNotTaken) {
  Log log;
  TestHost host(list({"a1", "a2"}, &log).frame({.width = 100}), {100, 200});
  std::shared_ptr<DragSession> started;
  base::Subscription s = host.host().dragStarted().connect([&](std::shared_ptr<DragSession> d) { started = d; });
  const Rect a1 = host.frameOfId("a1");
  host.press(a1.center());
  host.moveTo({a1.midX(), a1.midY() + 5});  // still over itself: refused
  host.moveTo({50, 190});
  bool taken = true;
  base::Subscription e = started->ended().connect([&](bool t) { taken = t; });
  host.release({50, 190});
  EXPECT_FALSE(taken);
  EXPECT_EQ(log.lines, std::vector<std::string>{"begin a1"});

  // Escape cancels a drag: the target it was over sees it leave.
  host.press(host.frameOfId("a2").center());
  host.moveTo({50, 20});
  host.key(Key::escape);
  EXPECT_FALSE(started->active());
  host.release({50, 20});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"begin a1", "begin a2", "enter a1 into", "exit a1"}));
}

TEST(DragAndDrop, OneSessionCarriesADragFromOneWindowToAnother) {
  Log log;
  // Two windows side by side: the sidebar at x 0 and another at x 300.
  TestHost sidebar(list({"tab"}, &log), {257, 200});
  TestHost other(list({"slot"}, &log), {200, 200});
  base::Subscription s = sidebar.host().dragStarted().connect([&](std::shared_ptr<DragSession> drag) {
    // The window system side: where each window stands.
    drag->setRouter([&](Point p) -> std::pair<Host*, Point> {
      if (p.x >= 0 && p.x < 257) return {&sidebar.host(), p};
      if (p.x >= 300 && p.x < 500) return {&other.host(), Point{p.x - 300, p.y}};
      return {nullptr, p};
    });
  });
  bool ended = false;
  base::Subscription e;
  base::Subscription watch = sidebar.host().dragStarted().connect([&](std::shared_ptr<DragSession> drag) {
    e = drag->ended().connect([&](bool taken) { ended = taken; });
  });

  sidebar.press({100, 20});
  sidebar.moveTo({200, 20});
  sidebar.moveTo({280, 20});  // between the windows
  sidebar.moveTo({350, 10});  // over the other window's row, in the sidebar's coordinates
  sidebar.release({360, 30});
  EXPECT_TRUE(ended);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"begin tab", "enter slot above",
                                                 "drop tab below slot at 60,30"}));
}
