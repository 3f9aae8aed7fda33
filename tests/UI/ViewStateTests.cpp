// View-local state is kept by identity: explicit ids and ForEach keys, else
// the place in the tree. It survives rebuilds and reordering, and goes when
// its view leaves the tree.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "UI/FixedTextEngine.hpp"
#include "UI/Host.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

// Every row made records its State, so the test can read and set it.
using Probe = std::map<std::string, State<int>>;

struct Counter {
  std::string name;
  Probe* probe;
  View body(Ctx& ctx) const {
    State<int> count = ctx.state("count", 0);
    (*probe)[name] = count;
    return Text(name + "=" + std::to_string(*count));
  }
};

struct Other {
  std::string name;
  Probe* probe;
  View body(Ctx& ctx) const {
    State<int> count = ctx.state("count", 100);
    (*probe)[name] = count;
    return Text(name);
  }
};

struct Fixture {
  FixedTextEngine text;
  Probe probe;
  Host host{nullptr, text, View(), {200, 400}};

  void show(View view) {
    host.setRoot(std::move(view));
    host.layout();
  }
  int count(const std::string& name) const { return *probe.at(name); }
};

View rowsById(const std::vector<std::string>& names, Probe* probe) {
  return VStack(0, {ForEach(names, [](const std::string& n) { return n; },
                            [probe](const std::string& n) { return Counter{n, probe}; })});
}

}  // namespace

TEST(ViewState, SurvivesRebuildsOfTheSameTree) {
  Fixture f;
  f.show(rowsById({"a", "b"}, &f.probe));
  f.probe.at("a").set(3);
  f.show(rowsById({"a", "b"}, &f.probe));
  f.show(rowsById({"a", "b"}, &f.probe));
  EXPECT_EQ(f.count("a"), 3);
  EXPECT_EQ(f.count("b"), 0);
}

TEST(ViewState, FollowsForEachKeysWhenTheDataIsReordered) {
  Fixture f;
  f.show(rowsById({"a", "b", "c"}, &f.probe));
  f.probe.at("a").set(1);
  f.probe.at("b").set(2);
  f.probe.at("c").set(3);
  f.show(rowsById({"c", "a", "b"}, &f.probe));
  EXPECT_EQ(f.count("a"), 1);
  EXPECT_EQ(f.count("b"), 2);
  EXPECT_EQ(f.count("c"), 3);
}

// Items whose keys repeat, or read alike once put in a path ('/' and '%'),
// each keep their own state, in a plain stack and in a lazy one.
TEST(ViewState, ItemsWithTheSameKeyKeepStatesOfTheirOwn) {
  using Item = std::pair<std::string, std::string>;  // key, name
  const std::vector<Item> items = {{"a", "a1"}, {"b", "b"}, {"a", "a2"}, {"a", "a3"}, {"x/y", "slash"}, {"x%2Fy", "escaped"}};
  for (bool lazy : {false, true}) {
    Fixture f;
    const auto rows = [&] {
      View each = ForEach(items, [](const Item& i) { return i.first; },
                          [probe = &f.probe](const Item& i) { return Counter{i.second, probe}; });
      return lazy ? LazyVStack(0, {each}) : VStack(0, {each});
    };
    f.show(rows());
    ASSERT_EQ(f.probe.size(), items.size()) << lazy;
    int value = 0;
    for (const Item& item : items) f.probe.at(item.second).set(++value);
    f.show(rows());
    f.show(rows());
    value = 0;
    for (const Item& item : items) EXPECT_EQ(f.count(item.second), ++value) << item.second << (lazy ? " lazy" : "");
  }
}

TEST(ViewState, FollowsExplicitIdsWhenSiblingsAreReordered) {
  Fixture f;
  auto tree = [&](bool swapped) {
    View a = View(Counter{"a", &f.probe}).id("A");
    View b = View(Counter{"b", &f.probe}).id("B");
    return swapped ? VStack({b, a}) : VStack({a, b});
  };
  f.show(tree(false));
  f.probe.at("a").set(5);
  f.show(tree(true));
  EXPECT_EQ(f.count("a"), 5);
  EXPECT_EQ(f.count("b"), 0);
}

TEST(ViewState, WithoutIdsBelongsToThePlace) {
  Fixture f;
  f.show(VStack({Counter{"a", &f.probe}, Counter{"b", &f.probe}}));
  f.probe.at("a").set(5);
  f.show(VStack({Counter{"b", &f.probe}, Counter{"a", &f.probe}}));
  EXPECT_EQ(f.count("b"), 5);  // b now stands where a stood
  EXPECT_EQ(f.count("a"), 0);
}

TEST(ViewState, IsDroppedWhenTheViewLeavesAndStartsAfreshWhenItComesBack) {
  Fixture f;
  f.show(rowsById({"a", "b"}, &f.probe));
  f.probe.at("a").set(7);
  State<int> old = f.probe.at("a");
  const std::size_t before = f.host.states().viewCount();

  f.show(rowsById({"b"}, &f.probe));
  EXPECT_EQ(f.host.states().viewCount(), before - 1);
  old.set(9);  // a handle of a view that has gone redraws nothing
  EXPECT_FALSE(f.host.needsLayout());

  f.show(rowsById({"a", "b"}, &f.probe));
  EXPECT_EQ(f.count("a"), 0);
}

TEST(ViewState, StartsAfreshWhenAnotherComponentTypeTakesThePlace) {
  Fixture f;
  f.show(VStack({Counter{"a", &f.probe}}));
  f.probe.at("a").set(4);
  f.show(VStack({Other{"a", &f.probe}}));
  EXPECT_EQ(f.count("a"), 100);
}

TEST(ViewState, BranchesOfAConditionHaveSeparateState) {
  Fixture f;
  auto tree = [&](bool on) {
    return VStack({If(on, View(Counter{"x", &f.probe}), View(Counter{"x", &f.probe}))});
  };
  f.show(tree(true));
  f.probe.at("x").set(2);
  f.show(tree(false));
  EXPECT_EQ(f.count("x"), 0);
  f.show(tree(true));
  EXPECT_EQ(f.count("x"), 0);  // the true branch left the tree in between
}

TEST(ViewState, SettingADifferentValueAsksForARebuildAndAnEqualOneDoesNot) {
  Fixture f;
  f.show(rowsById({"a"}, &f.probe));
  f.probe.at("a").set(0);
  EXPECT_FALSE(f.host.needsLayout());
  f.probe.at("a").set(1);
  EXPECT_TRUE(f.host.needsLayout());
}

namespace {

// A scrolled list of counters whose scroll offset the test can set.
struct ScrolledCounters {
  std::vector<std::string> rows;
  Probe* probe;
  State<double>* offset;
  View body(Ctx& ctx) const {
    *offset = ctx.state("offset", 0.0);
    Probe* p = probe;
    return ScrollView(*offset, LazyVStack(1, {ForEach(rows, [](const std::string& n) { return n; },
                                                       [p](const std::string& n) { return Counter{n, p}; })}));
  }
};

}  // namespace

TEST(ViewState, OfRowsALazyStackDidNotBuildIsKeptWhileTheRowsExist) {
  Fixture f;  // 400 high; rows are 18 high and 1 apart, so row 0 is gone from sight at 950
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("r" + std::to_string(i));
  std::vector<std::string> withoutFirst(names.begin() + 1, names.end());
  State<double> offset;

  f.show(ScrolledCounters{names, &f.probe, &offset});
  f.probe.at("r0").set(11);

  offset.set(950);
  f.probe.erase("r0");
  f.host.layout();
  EXPECT_FALSE(f.probe.contains("r0"));  // not built
  offset.set(0);
  f.host.layout();
  EXPECT_EQ(f.count("r0"), 11);

  // Removed from the data while out of sight: its state goes with it.
  offset.set(950);
  f.host.layout();
  f.show(ScrolledCounters{withoutFirst, &f.probe, &offset});
  offset.set(0);
  f.show(ScrolledCounters{names, &f.probe, &offset});
  EXPECT_EQ(f.count("r0"), 0);
}

TEST(ViewState, ARebuildOfALazyStackLooksAtTheRowsInSightNotAtTheRowsBuiltBefore) {
  // A list scrolled through to its end and back: every row was built and
  // holds state. A change, then rows added, then rebuilt with the top in
  // sight: the store looks at as many views for 2,000 rows as for 200.
  struct Visits {
    std::size_t change = 0;
    std::size_t added = 0;
  };
  const auto visitsOf = [](int rows) {
    Fixture f;
    std::vector<std::string> names;
    for (int i = 0; i < rows; ++i) names.push_back("r" + std::to_string(i));
    State<double> offset;
    f.show(ScrolledCounters{names, &f.probe, &offset});
    for (double at = 0; at < rows * 19.0; at += 380) {
      offset.set(at);
      f.host.layout();
    }
    f.probe.at("r" + std::to_string(rows - 1)).set(5);
    offset.set(0);
    f.host.layout();
    EXPECT_GE(f.host.states().viewCount(), static_cast<std::size_t>(rows)) << "every row built keeps its state";

    Visits visits;
    std::size_t before = f.host.states().visits();
    f.probe.at("r0").set(1);
    f.host.layout();
    visits.change = f.host.states().visits() - before;

    names.insert(names.begin() + 1, "new");
    before = f.host.states().visits();
    f.show(ScrolledCounters{names, &f.probe, &offset});
    visits.added = f.host.states().visits() - before;

    EXPECT_EQ(f.count("r0"), 1);
    offset.set(rows * 19.0);
    f.host.layout();
    EXPECT_EQ(f.count("r" + std::to_string(rows - 1)), 5) << "a row out of sight kept its state throughout";
    return visits;
  };
  const Visits few = visitsOf(200);
  const Visits many = visitsOf(2000);
  EXPECT_EQ(many.change, few.change);
  EXPECT_EQ(many.added, few.added);
  EXPECT_LT(many.change, 100u);
}
