// A lazy stack keeps the build of an item made by a component with `==`
// while its value, the environment, the observed fields and the view state
// it read stay the same: a rebuild after one item changed builds that item
// alone. What it keeps must show exactly what a new build would.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Host.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

// A model field the rows may read.
class Selection {
 public:
  const std::string& selected() const { return selected_(); }
  void select(std::string id) { selected_.set(std::move(id)); }

 private:
  base::Observed<std::string> selected_{std::string()};
};

// Counts the bodies run per row, and hands out each row's State.
struct Probe {
  std::map<std::string, int> bodies;
  std::map<std::string, State<bool>> hovered;
};

struct Item {
  std::string id;
  std::string title;
  double height = 20;
};

struct ItemRow {
  Item item;
  Selection* selection = nullptr;  // read when set
  Probe* probe = nullptr;

  View body(Ctx& ctx) const {
    ++probe->bodies[item.id];
    const State<bool> hovered = ctx.state("hovered", false);
    probe->hovered[item.id] = hovered;
    std::string shown = item.title;
    if (selection && selection->selected() == item.id) shown += " (selected)";
    if (hovered.get()) shown += " (hovered)";
    return Text(shown).frame({.height = item.height});
  }
  bool operator==(const ItemRow& other) const {
    return item.id == other.item.id && item.title == other.item.title && item.height == other.item.height &&
           selection == other.selection && probe == other.probe;
  }
};

struct List {
  std::vector<Item> items;
  Selection* selection = nullptr;
  Probe* probe = nullptr;
  Color color = Color::black();

  View body(Ctx&) const {
    Selection* s = selection;
    Probe* p = probe;
    return LazyVStack(0, {ForEach(items, [](const Item& i) { return i.id; },
                                  [s, p](const Item& i) { return ItemRow{i, s, p}; })})
        .foreground(color);
  }
};

std::vector<Item> items(int count) {
  std::vector<Item> result;
  for (int i = 0; i < count; ++i) result.push_back(Item{"r" + std::to_string(i), "Row " + std::to_string(i)});
  return result;
}

struct Fixture {
  base::ManualRunLoop loop;
  Selection selection;
  Probe probe;
  List list{items(5), &selection, &probe};
  TestHost host{list, {200, 400}, {.loop = &loop}};

  // Shows `next` and answers the rows whose bodies ran for it.
  std::vector<std::string> show(const List& next) {
    probe.bodies.clear();
    host.host().setRoot(next);
    host.root();
    return ran();
  }
  // Lets a change take effect and answers the rows whose bodies ran.
  std::vector<std::string> settle() {
    probe.bodies.clear();
    loop.runPending();
    host.root();
    return ran();
  }
  std::vector<std::string> ran() const {
    std::vector<std::string> names;
    for (const auto& [name, count] : probe.bodies) names.push_back(name);
    return names;
  }
  const Node* text(const std::string& shown) { return host.findText(shown); }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(KeptBuild, ARebuildAfterOneItemChangedBuildsThatItemAlone) {
  Fixture f;
  f.host.root();
  const Node* untouched = f.text("Row 3");
  ASSERT_NE(untouched, nullptr);

  List next = f.list;
  next.items[1].title = "Renamed";
  EXPECT_EQ(f.show(next), Names{"r1"});
  EXPECT_NE(f.text("Renamed"), nullptr);
  EXPECT_EQ(f.text("Row 1"), nullptr);
  EXPECT_EQ(f.text("Row 3"), untouched);  // the very node of the build before
  EXPECT_EQ(f.text("Row 3")->frame().y(), f.text("Row 0")->frame().y() + 60);
}

TEST(KeptBuild, ItemsBelowOneThatGrewAreKeptAndPlacedLower) {
  Fixture f;
  f.host.root();
  const double before = f.text("Row 3")->frame().y();

  List next = f.list;
  next.items[1].height = 50;
  EXPECT_EQ(f.show(next), Names{"r1"});
  EXPECT_EQ(f.text("Row 3")->frame().y(), before + 30);
  EXPECT_EQ(f.text("Row 4")->frame().y(), before + 50);
}

TEST(KeptBuild, AnItemIsBuiltAgainWhenAModelFieldItReadChanges) {
  Fixture f;
  f.host.root();
  f.selection.select("r2");
  EXPECT_EQ(f.settle().size(), 5u);  // every row reads the selection
  EXPECT_NE(f.text("Row 2 (selected)"), nullptr);

  // A build in which every row was kept still hears the field change.
  List next = f.list;
  next.items[0].title = "First";
  EXPECT_EQ(f.show(next), Names{"r0"});
  f.selection.select("r3");
  EXPECT_TRUE(f.host.host().needsLayout());
  EXPECT_EQ(f.settle().size(), 5u);
  EXPECT_NE(f.text("Row 3 (selected)"), nullptr);
  EXPECT_EQ(f.text("Row 2 (selected)"), nullptr);
}

TEST(KeptBuild, AnItemIsBuiltAgainWhenItsViewStateChangesAndKeepsItWhenKept) {
  Fixture f;
  f.host.root();
  f.probe.hovered.at("r4").set(true);
  EXPECT_EQ(f.settle(), Names{"r4"});
  EXPECT_NE(f.text("Row 4 (hovered)"), nullptr);

  // Kept through builds that do not run its body, its state stays.
  List next = f.list;
  next.items[0].title = "First";
  EXPECT_EQ(f.show(next), Names{"r0"});
  next.items[0].title = "Again";
  EXPECT_EQ(f.show(next), Names{"r0"});
  EXPECT_NE(f.text("Row 4 (hovered)"), nullptr);
  f.probe.hovered.at("r4").set(false);
  EXPECT_EQ(f.settle(), Names{"r4"});
  EXPECT_NE(f.text("Row 4"), nullptr);
}

TEST(KeptBuild, NothingIsKeptWhenTheEnvironmentChanges) {
  Fixture f;
  f.host.root();
  List next = f.list;
  next.color = Color::white();
  EXPECT_EQ(f.show(next).size(), 5u);
  EXPECT_EQ(f.show(next).size(), 0u);  // the same again keeps them all
}

TEST(KeptBuild, NothingIsKeptInAnAnimatedChange) {
  Fixture f;
  f.host.root();
  List next = f.list;
  next.items[0].title = "First";
  f.probe.bodies.clear();
  withAnimation(Animation::linear(0.2), [&] { f.host.host().setRoot(next); });
  f.host.root();
  EXPECT_EQ(f.ran().size(), 5u);
}

TEST(KeptBuild, ARemovedItemGoesAndTheOthersStay) {
  Fixture f;
  f.host.root();
  const Node* last = f.text("Row 4");
  List next = f.list;
  next.items.erase(next.items.begin() + 2);
  EXPECT_EQ(f.show(next), Names{});
  EXPECT_EQ(f.text("Row 2"), nullptr);
  EXPECT_EQ(f.text("Row 4"), last);
  EXPECT_EQ(f.text("Row 4")->frame().y(), f.text("Row 0")->frame().y() + 60);  // in the list grown shorter
}

namespace {

struct TaskRow {
  std::string id;
  std::string title;
  int* fired = nullptr;

  View body(Ctx&) const {
    int* count = fired;
    return Text(title).task(1.0, [count] { ++*count; });
  }
  bool operator==(const TaskRow&) const = default;
};

View taskRows(const std::vector<std::string>& titles, int* fired) {
  return LazyVStack(0, {ForEach(titles, [](const std::string& t) { return t; },
                                [fired](const std::string& t) { return TaskRow{t, t, fired}; })});
}

}  // namespace

TEST(KeptBuild, TheTasksOfAKeptItemGoOn) {
  base::ManualRunLoop loop;
  int fired = 0;
  TestHost host(taskRows({"a", "b"}, &fired), {200, 100}, {.loop = &loop});
  host.root();
  loop.advance(0.5);
  host.host().setRoot(taskRows({"a", "b", "c"}, &fired));
  host.root();
  loop.advance(0.6);
  EXPECT_EQ(fired, 2);  // a and b, not cancelled by the build that kept them
  loop.advance(0.5);
  EXPECT_EQ(fired, 3);
}

namespace {

// Rows over items that stay where they are, as a model's list does: the
// items are referred to, not copied, so a change made in place is what the
// next build sees.
struct InPlaceList {
  const std::vector<Item>* items = nullptr;
  Probe* probe = nullptr;

  View body(Ctx&) const {
    Probe* p = probe;
    return LazyVStack(0, {ForEachIn(std::span<const Item>(*items), [](const Item& i) -> const std::string& { return i.id; },
                                    [p](const Item& i) { return ItemRow{i, nullptr, p}; })});
  }
};

}  // namespace

TEST(KeptBuild, ItemsReferredToInPlaceAreFollowedThroughEveryChangeMadeInPlace) {
  struct Change {
    const char* what;
    std::function<void(std::vector<Item>&)> make;
    Names built;             // the rows whose bodies run for it
    std::vector<std::string> shown;  // the titles, top to bottom
  };
  const std::vector<Change> changes = {
      {"one title", [](std::vector<Item>& v) { v[1].title = "Renamed"; }, {"r1"},
       {"Row 0", "Renamed", "Row 2 (hovered)", "Row 3", "Row 4"}},
      {"an item replaced by another in its place",
       [](std::vector<Item>& v) { v[2] = Item{"x", "Another"}; }, {"x"},
       {"Row 0", "Renamed", "Another", "Row 3", "Row 4"}},
      {"two items swapped", [](std::vector<Item>& v) { std::swap(v[0], v[4]); }, {},
       {"Row 4", "Renamed", "Another", "Row 3", "Row 0"}},
      {"one key changed in place, the same length",
       [](std::vector<Item>& v) { v[3].id = "r9"; }, {"r9"},
       {"Row 4", "Renamed", "Another", "Row 3", "Row 0"}},
      {"nothing", [](std::vector<Item>&) {}, {}, {"Row 4", "Renamed", "Another", "Row 3", "Row 0"}},
  };

  base::ManualRunLoop loop;
  Probe probe;
  std::vector<Item> rows = items(5);
  TestHost host(InPlaceList{&rows, &probe}, {200, 400}, {.loop = &loop});
  host.root();
  // The item replaced below had view state of its own: its successor in
  // the same place starts without it.
  probe.hovered.at("r2").set(true);
  loop.runPending();
  host.root();
  ASSERT_NE(host.findText("Row 2 (hovered)"), nullptr);

  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make(rows);
    probe.bodies.clear();
    host.host().setRoot(InPlaceList{&rows, &probe});
    host.root();
    Names ran;
    for (const auto& [name, count] : probe.bodies) ran.push_back(name);
    EXPECT_EQ(ran, change.built);
    double y = -1;
    for (const std::string& title : change.shown) {
      const Node* text = host.findText(title);
      ASSERT_NE(text, nullptr) << title;
      EXPECT_GT(text->frame().y(), y) << title;
      y = text->frame().y();
    }
    EXPECT_EQ(host.findText("Row 1"), nullptr);
  }
}
