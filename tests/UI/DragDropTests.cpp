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
  EXPECT_EQ(started->grab(), (Point{50, 20}));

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

namespace {

// A strip of favourite tiles that can be reordered by dragging: while a drag
// hovers, the dragged tile leaves its place and a placeholder stands where
// it would land. The strip with its 8-point margins is the drop area.
struct Favourites {
  std::vector<std::string> ids;
  Log* log;
  View body(Ctx& ctx) const {
    State<int> slot = ctx.state("slot", -1);
    State<std::string> dragged = ctx.state<std::string>("dragged", "");
    std::vector<std::string> shown;
    for (const std::string& id : ids) {
      if (*slot < 0 || id != *dragged) shown.push_back(id);
    }
    std::vector<View> tiles;
    for (const std::string& id : shown) {
      tiles.push_back(Rectangle()
                          .fill(Color::gray(0.5))
                          .frame(50, 40)
                          .onDrag([dragged, id] {
                            dragged.set(id);
                            return id;
                          })
                          .id(id));
    }
    if (*slot >= 0) {
      const auto at = static_cast<std::size_t>(std::min<int>(*slot, static_cast<int>(shown.size())));
      tiles.insert(tiles.begin() + static_cast<std::ptrdiff_t>(at),
                   Rectangle().strokeBorder(Color::black(), {.lineWidth = 1.5}).frame(50, 40).id("placeholder"));
    }
    Log* l = log;
    // Tiles 50 wide, 8 apart: a slot for every 58 points after the margin.
    auto slotAt = [](const DropInfo& info) { return std::max(0, static_cast<int>((info.location.x - 8) / 58)); };
    DropDelegate drop;
    drop.entered = [slot, slotAt, l](const DropInfo& info) {
      l->add("enter " + at(info));
      slot.set(slotAt(info));
    };
    drop.updated = [slot, slotAt](const DropInfo& info) { slot.set(slotAt(info)); };
    drop.exited = [slot, l](const DropInfo&) {
      l->add("exit");
      slot.set(-1);
    };
    drop.perform = [slot, l](const DropInfo& info) {
      l->add("drop " + info.text() + " at " + at(info) + " in slot " + std::to_string(*slot));
      slot.set(-1);
      return true;
    };
    return HStack(8, tiles).padding(8).frame({.width = 241, .alignment = Alignment::leading()}).contentShape(
        Shape::rectangle()).onDrop(drop);
  }
};

}  // namespace

TEST(DragAndDrop, ADropAreaWithMarginsSeesLocationsInItsOwnCoordinatesWhileItsSourceMakesWay) {
  Log log;
  TestHost host(VStack(0, {View(Favourites{{"f1", "f2", "f3"}, &log}), Spacer()}), {241, 200});
  const Rect f1 = host.frameOfId("f1");
  EXPECT_EQ(f1, Rect(8, 8, 50, 40));
  host.press(f1.center());
  host.moveTo({f1.midX() + 10, f1.midY()});
  // The dragged tile made way for the placeholder, in the first slot.
  EXPECT_EQ(host.frameOfId("placeholder"), f1);
  EXPECT_EQ(host.findId("f1"), nullptr);
  host.moveTo({150, 20});  // over the third slot
  EXPECT_EQ(host.frameOfId("placeholder").x(), 124);
  host.moveTo({3, 3});  // in the margin: still the area's
  EXPECT_EQ(host.frameOfId("placeholder").x(), 8);
  host.moveTo({130.5, 51.25});  // between the tiles and below them
  host.release({130.5, 51.25});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"enter 43,28", "drop f1 at 130.5,51.25 in slot 2"}));
  EXPECT_EQ(host.findId("placeholder"), nullptr);
  EXPECT_NE(host.findId("f1"), nullptr);
}

namespace {

// Rows that mark themselves while hovered, and move a dropped row after the
// one it is dropped on.
struct Reorderable {
  base::Observed<std::vector<std::string>>* order;
  View body(Ctx&) const {
    auto* o = order;
    std::vector<View> rows;
    for (const std::string& id : o->get()) {
      struct HoverRow {
        std::string id;
        base::Observed<std::vector<std::string>>* order;
        View body(Ctx& ctx) const {
          State<bool> hovered = ctx.state("hovered", false);
          auto* o = order;
          const std::string me = id;
          return Text(id + (*hovered ? " *" : ""))
              .frame({.maxWidth = infinity, .minHeight = 40})
              .contentShape(Shape::rectangle())
              .onHover([hovered](bool h) { hovered.set(h); })
              .onDrag([me] { return me; })
              .onDrop([o, me](const DropInfo& info) {
                std::vector<std::string> next;
                for (const std::string& s : o->get()) {
                  if (s != info.text()) next.push_back(s);
                  if (s == me) next.push_back(info.text());
                }
                o->set(next);
                return true;
              });
        }
      };
      rows.push_back(View(HoverRow{id, o}).id(id));
    }
    rows.push_back(Spacer());
    return VStack(0, rows);
  }
};

}  // namespace

TEST(DragAndDrop, AfterADropTheRowUnderThePointerIsTheHoveredOne) {
  base::Observed<std::vector<std::string>> order{std::vector<std::string>{"a", "b", "c"}};
  TestHost host(Reorderable{&order}, {200, 200});
  host.moveTo({50, 20});
  EXPECT_NE(host.findText("a *"), nullptr);
  host.press({50, 20});
  host.moveTo({50, 60});
  host.moveTo({50, 100});
  EXPECT_NE(host.findText("a *"), nullptr);  // hover stays put while the drag lasts
  host.release({50, 100});
  host.root();
  host.root();  // the hover change redraws once more
  // a now stands last, under the pointer, where the drop was.
  EXPECT_EQ(order.get(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_NE(host.findText("a *"), nullptr);
  EXPECT_EQ(host.findText("b *"), nullptr);
  EXPECT_NE(host.findText("c"), nullptr);

  // A drag that ends where nothing takes it changes nothing but the hover.
  host.press({50, 20});
  host.moveTo({50, 30});
  host.moveTo({50, 150});
  EXPECT_NE(host.findText("b *"), nullptr);
  host.release({50, 150});
  host.root();
  EXPECT_EQ(host.findText("b *"), nullptr);
  EXPECT_EQ(order.get(), (std::vector<std::string>{"b", "c", "a"}));
}

namespace {

std::string at(Point p) {
  std::ostringstream out;
  out << p.x << "," << p.y;
  return out.str();
}

// Two windows side by side, the sidebar at x 0 and another at x 300; the
// sidebar's drags are routed between them, and those carrying files get an
// outside that logs what it hears and answers a drop with `answer`.
struct TwoWindows {
  explicit TwoWindows(const std::function<View(Log*)>& source)
      : sidebar(source(&log), {257, 200}), other(list({"slot"}, &log), {200, 200}) {
    started = sidebar.host().dragStarted().connect([this](std::shared_ptr<DragSession> drag) {
      session = drag;
      drag->setRouter([this](Point p) -> std::pair<Host*, Point> {
        if (p.x >= 0 && p.x < 257) return {&sidebar.host(), p};
        if (p.x >= 300 && p.x < 500) return {&other.host(), Point{p.x - 300, p.y}};
        return {nullptr, p};
      });
      ended = drag->ended().connect([this](bool taken) { log.add(taken ? "ended taken" : "ended not taken"); });
      if (drag->files().empty()) return;
      DragSession::Outside outside;
      outside.moved = [this](Point p) { log.add("outside " + at(p)); };
      outside.left = [this] { log.add("left outside"); };
      outside.drop = [this](Point p) {
        log.add("outside drop " + at(p));
        return answer;
      };
      outside.cancelled = [this] { log.add("outside cancelled"); };
      drag->setOutside(outside);
    });
  }

  Log log;
  TestHost sidebar;
  TestHost other;
  bool answer = false;
  std::shared_ptr<DragSession> session;
  base::Subscription started;
  base::Subscription ended;
};

View fileRow(Log* log) {
  return VStack(0, {Text("report")
      .frame({.maxWidth = infinity, .minHeight = 40})
      .contentShape(Shape::rectangle())
      .onDrag([log] {
        log->add("begin report");
        return DragPayload{.items = {"report-id"}, .files = {"/home/ada/Downloads/q3 report.pdf"}};
      }), Spacer()});
}

}  // namespace

TEST(DragAndDrop, APayloadsFilesReachTheSessionWhileItsItemsStillDropInOurWindows) {
  TwoWindows w(fileRow);
  w.sidebar.press({100, 20});
  w.sidebar.moveTo({200, 20});
  ASSERT_NE(w.session, nullptr);
  EXPECT_EQ(w.session->files(), std::vector<std::string>{"/home/ada/Downloads/q3 report.pdf"});
  EXPECT_EQ(w.session->text(), "report-id");
  w.sidebar.moveTo({350, 20});
  w.sidebar.release({350, 20});
  EXPECT_EQ(w.log.lines, (std::vector<std::string>{"begin report", "enter slot into",
                                                   "drop report-id into slot at 50,20", "ended taken"}));

  // A drag source answering plain text carries no files.
  TwoWindows plain([](Log* log) { return list({"tab"}, log); });
  plain.sidebar.press({100, 20});
  plain.sidebar.moveTo({200, 20});
  ASSERT_NE(plain.session, nullptr);
  EXPECT_TRUE(plain.session->files().empty());
  EXPECT_EQ(plain.session->text(), "tab");
}

TEST(DragAndDrop, TheOutsideHearsOnlyMovesOverNoneOfOurWindowsAndAnswersADropThere) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "taken outside" : "refused outside");
    TwoWindows w(fileRow);
    w.answer = answer;
    w.sidebar.press({100, 20});
    w.sidebar.moveTo({200, 20});  // still over the sidebar
    w.sidebar.moveTo({280, 20});  // between the windows
    w.sidebar.moveTo({290, 25});
    w.sidebar.moveTo({350, 20});  // over the other window's row
    w.sidebar.moveTo({600, 10});  // past it
    EXPECT_TRUE(w.session->outside());
    w.sidebar.release({610, 12});
    EXPECT_FALSE(w.session->active());
    EXPECT_FALSE(w.session->outside());
    EXPECT_EQ(w.log.lines, (std::vector<std::string>{
                               "begin report",
                               "outside 280,20", "outside 290,25",
                               "left outside", "enter slot into",
                               "exit slot", "outside 600,10",
                               "outside drop 610,12",
                               answer ? "ended taken" : "ended not taken",
                           }));
  }
}

TEST(DragAndDrop, EscapeWhileOutsideCancelsTheOutsideAndNothingMoreReachesIt) {
  TwoWindows w(fileRow);
  w.answer = true;
  w.sidebar.press({100, 20});
  w.sidebar.moveTo({200, 20});
  w.sidebar.moveTo({700, 20});
  w.sidebar.key(Key::escape);
  w.sidebar.moveTo({710, 20});
  w.sidebar.release({710, 20});
  EXPECT_FALSE(w.session->active());
  EXPECT_EQ(w.log.lines, (std::vector<std::string>{"begin report", "outside 700,20", "outside cancelled",
                                                   "ended not taken"}));
}

namespace {

// A component that decorates a row it is given, the row keeping the id it
// was made with: the id then names the row's place inside the component's
// wrappers.
struct Decorated {
  View content;
  Log* log;
  View body(Ctx&) const {
    Log* l = log;
    return content.overlay(Rectangle().fill(Color::clear()).allowsHitTesting(false))
        .onDrop([l](const DropInfo& info) {
          l->add("drop " + info.text());
          return true;
        });
  }
};

}  // namespace

TEST(DragAndDrop, ARowWithItsOwnIdInsideAnotherViewsWrappersStillStartsADrag) {
  Log log;
  auto decorated = [&](const std::string& id) -> View {
    return View(Decorated{View(Color::gray(0.5)).frame({.height = 40}).onDrag([id] { return id; }).id(id), &log});
  };
  TestHost host(VStack(0, {decorated("r1"), decorated("r2"), Spacer()}), {100, 120});
  host.drag(host.frameOfId("r1").center(), host.frameOfId("r2").center());
  EXPECT_EQ(log.lines, std::vector<std::string>{"drop r1"});
}

namespace {

// A drop target written as a value, noting each call in a shared log.
struct LoggingTarget {
  Log* log;
  bool accepts = true;
  bool validateDrop(const DropInfo& info) const {
    log->add("validate " + at(info));
    return accepts;
  }
  void dropEntered(const DropInfo& info) const { log->add("enter " + at(info)); }
  void dropUpdated(const DropInfo& info) const { log->add("move " + at(info)); }
  void dropExited(const DropInfo& info) const { log->add("exit " + at(info)); }
  bool performDrop(const DropInfo& info) const {
    log->add("drop " + info.text() + " at " + at(info));
    return accepts;
  }
};

}  // namespace

TEST(DragAndDrop, ATargetWrittenAsAValueAnswersEachCallOfItsHandler) {
  Log log;
  const DropDelegate handler = dropDelegateOf(LoggingTarget{&log});
  const DropInfo info{{3, 4}, {"a1"}};
  EXPECT_TRUE(handler.validate(info));
  handler.entered(info);
  handler.updated(info);
  handler.exited(info);
  EXPECT_TRUE(handler.perform(info));
  EXPECT_FALSE(dropDelegateOf(LoggingTarget{&log, false}).perform(info));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"validate 3,4", "enter 3,4", "move 3,4", "exit 3,4", "drop a1 at 3,4",
                                                 "drop a1 at 3,4"}));
}
