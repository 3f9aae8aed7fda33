// Views laid out through a host with the fixed-advance text engine (a
// character is half the font size wide, a line 1.25 times its size).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Point;
using base::Rect;

namespace {

// A 40-point row with its id as title, like the sidebar's rows.
struct Row {
  std::string id;
  View body(Ctx&) const {
    return HStack(8, {Text(id).lineLimit(1), Spacer()}).padding(Edges::leading, 9).frame({.height = 40}).id(id);
  }
};

std::vector<std::string> rowIds(int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back("row" + std::to_string(i));
  return ids;
}

// A scrolled column of rows 1 point apart after a 3-point inset, as the Space list has them.
struct List {
  std::vector<std::string> ids;
  State<double>* offset;
  View body(Ctx& ctx) const {
    *offset = ctx.state("offset", 0.0);
    return ScrollView(*offset, LazyVStack(1, {ForEach(ids, [](const std::string& s) { return s; },
                                                       [](const std::string& s) { return Row{s}; })})
                                   .padding(Edges::top, 3));
  }
};

int rowsBuilt(TestHost& host) {
  return static_cast<int>(host.findAll([](const Node& n) { return n.explicitId().starts_with("row"); }).size());
}

}  // namespace

TEST(LazyStack, BuildsOnlyTheRowsThatIntersectTheVisibleRect) {
  State<double> offset;
  TestHost host(List{rowIds(500), &offset}, {257, 900});
  // Rows stand at 3 + 41 i; 900 points show rows 0 to 21.
  EXPECT_EQ(rowsBuilt(host), 22);
  EXPECT_EQ(host.frameOfId("row0"), Rect(0, 3, 257, 40));
  EXPECT_EQ(host.frameOfId("row21"), Rect(0, 3 + 41 * 21, 257, 40));
  EXPECT_EQ(host.findId("row22"), nullptr);
  EXPECT_LE(host.host().lastBodies(), 24);  // the list, its rows, nothing else

  offset.set(41 * 100);
  // The row at 3 + 41·99 ends at 4102, just below the top edge (4100), so it is built too.
  EXPECT_EQ(host.frameOfId("row99"), Rect(0, 3 + 41 * 99 - 4100, 257, 40));
  EXPECT_EQ(host.frameOfId("row100"), Rect(0, 3 + 41 * 100 - 4100, 257, 40));
  EXPECT_EQ(host.findId("row98"), nullptr);
  EXPECT_EQ(rowsBuilt(host), 23);
}

TEST(LazyStack, EstimatesRowsItHasNotBuiltFromThoseItHas) {
  State<double> offset;
  TestHost host(List{rowIds(500), &offset}, {257, 900});
  const Node* scroll = host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front();
  // 500 rows of 40, 499 gaps of 1 and the inset of 3.
  EXPECT_EQ(scroll->children().front()->frame().height(), 500 * 40 + 499 + 3);
}

// Rows of their own heights, scrolled: heights measured once are remembered
// by the row they belong to, wherever a later build puts it.
struct SizedList {
  std::vector<std::pair<std::string, double>> rows;
  State<double>* offset;
  double spacing = 0;
  View body(Ctx& ctx) const {
    *offset = ctx.state("offset", 0.0);
    return ScrollView(*offset, LazyVStack(spacing, {ForEach(rows, [](const auto& r) { return r.first; },
                                                       [](const auto& r) {
                                                         return View(Color::black()).frame({.height = r.second}).id(r.first);
                                                       })}));
  }
};

// Rows as components of their own, so that a build counts each row built.
struct TallRow {
  std::string id;
  double height;
  View body(Ctx&) const { return View(Color::black()).frame({.height = height}).id(id); }
};

struct TallRows {
  std::vector<std::pair<std::string, double>> rows;
  View body(Ctx&) const {
    return ScrollView(LazyVStack(0, {ForEach(rows, [](const auto& r) { return r.first; },
                                             [](const auto& r) { return TallRow{r.first, r.second}; })}));
  }
};

TEST(LazyStack, BuildsEachRowOnceWhileTheScrollViewPlacesItAgainAsHeightsBecomeKnown) {
  // The first row sets the estimate; those after it prove taller, so the
  // content's height changes while it is placed and it is placed again.
  std::vector<std::pair<std::string, double>> rows{{"row0", 10}};
  for (int i = 1; i < 20; ++i) rows.emplace_back("row" + std::to_string(i), 100);
  TestHost host(TallRows{rows}, {257, 400});
  EXPECT_EQ(host.frameOfId("row4"), Rect(0, 310, 257, 100));
  EXPECT_EQ(host.findId("row5"), nullptr);
  EXPECT_EQ(host.host().lastBodies(), 1 + 5);  // the list and the five rows in view, each once

  // Each row taller again: the same rows, placed again from their old heights.
  for (auto& row : rows) row.second += 5;
  host.host().setRoot(TallRows{rows});
  EXPECT_EQ(host.frameOfId("row4"), Rect(0, 15 + 3 * 105, 257, 105));
  EXPECT_EQ(host.host().lastBodies(), 1 + 5);
}

TEST(LazyStack, RemembersMeasuredHeightsWhenARowIsInsertedAtTheFront) {
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 0; i < 20; ++i) rows.emplace_back("row" + std::to_string(i), i < 10 ? 40 : 100);
  State<double> offset;
  TestHost host(SizedList{rows, &offset}, {257, 400});
  const auto contentHeight = [&host] {
    return host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front()->children().front()->frame().height();
  };
  EXPECT_EQ(contentHeight(), 20 * 40);  // the rows below the view are taken to be as tall as those in it
  for (double to = 200; to <= 1600; to += 200) {  // down to the bottom, where the taller rows are measured
    offset.set(to);
    host.root();
  }
  offset.set(0);
  EXPECT_EQ(contentHeight(), 10 * 40 + 10 * 100);

  rows.insert(rows.begin(), {"new", 40});
  host.host().setRoot(SizedList{rows, &offset});
  EXPECT_EQ(host.frameOfId("row0"), Rect(0, 40, 257, 40));
  // Not built, the last row stands where its remembered height and those above put it.
  EXPECT_EQ(host.root().frameOfId("row19"), Rect(0, 11 * 40 + 9 * 100, 257, 100));
}

// Once every row has been measured, each row stands after the heights of
// those before it, built or not, whatever the list became; a row in view
// measured again with another height moves every row below it, and the
// content ends where the last row does.
TEST(LazyStack, RowsStandAfterTheHeightsBeforeThemWhateverTheListBecame) {
  using Rows = std::vector<std::pair<std::string, double>>;
  Rows start;
  for (int i = 0; i < 30; ++i) start.emplace_back("row" + std::to_string(i), 30 + 20 * (i % 3));
  struct Case {
    const char* what;
    Rows (*change)(Rows);
  };
  const Case cases[] = {
      {"nothing", [](Rows r) { return r; }},
      {"a row in view grows", [](Rows r) {
         r[1].second = 95;
         return r;
       }},
      {"a row in view shrinks", [](Rows r) {
         r[0].second = 10;
         return r;
       }},
      {"the order reversed", [](Rows r) { return Rows(r.rbegin(), r.rend()); }},
      {"a row removed", [](Rows r) {
         r.erase(r.begin() + 2);
         return r;
       }},
      {"a row's key back at the top with another height", [](Rows r) {
         r.erase(r.begin() + 7);
         r.insert(r.begin(), {"row7", 75});
         return r;
       }},
  };
  constexpr double kSpacing = 1, kHeight = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State<double> offset;
    TestHost host(SizedList{start, &offset, kSpacing}, {257, kHeight});
    host.root();
    for (double to = 100; to <= 2000; to += 100) {  // every row measured once
      offset.set(to);
      host.root();
    }
    offset.set(0);
    const Rows now = c.change(start);
    host.host().setRoot(SizedList{now, &offset, kSpacing});
    double top = 0;
    for (const auto& [id, height] : now) {
      EXPECT_EQ(host.root().frameOfId(id), Rect(0, top, 257, height)) << id;
      top += height + kSpacing;
    }
    const double content = top - kSpacing;
    offset.set(100000);  // to the end
    EXPECT_EQ(host.frameOfId(now.back().first), Rect(0, kHeight - now.back().second, 257, now.back().second));
    EXPECT_EQ(host.root().frameOfId(now.front().first), Rect(0, kHeight - content, 257, now.front().second));
  }
}

TEST(ScrollView, KeepsItsOffsetWithinTheContent) {
  State<double> offset;
  TestHost host(List{rowIds(30), &offset}, {257, 400});
  const double content = 30 * 40 + 29 + 3;
  host.root();
  offset.set(100000);
  EXPECT_EQ(host.frameOfId("row29").maxY(), 400);  // the last row rests on the bottom edge
  EXPECT_EQ(*offset, 100000);                      // the state keeps what was asked
  offset.set(-50);
  EXPECT_EQ(host.frameOfId("row0").minY(), 3);
  const Node* scroll = host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front();
  EXPECT_EQ(scroll->children().front()->frame().height(), content);
}

TEST(ScrollView, ClipsHitsToItsFrame) {
  const View tall = View(Color::black()).id("tall").frame({.height = 300});
  TestHost host(VStack(0, {ScrollView(VStack(0, {tall})).frame({.height = 100}),
                           View(Color::white()).id("below").frame({.height = 100})}),
                {257, 200});
  EXPECT_EQ(host.frameOfId("tall"), Rect(0, 0, 257, 300));  // laid out past the scroll view's bottom
  EXPECT_EQ(host.hit(Point{20, 50})->explicitId(), "tall");
  EXPECT_EQ(host.hit(Point{20, 140})->explicitId(), "below");
}

TEST(LazyStack, SpreadsTheRowsOfAFragmentAndKeepsTheirOrder) {
  struct Folder {
    std::string id;
    int children;
    View body(Ctx&) const {
      std::vector<View> rows{Row{id}};
      for (int i = 0; i < children; ++i) rows.push_back(Row{id + "." + std::to_string(i)});
      return Group(rows);
    }
  };
  const std::vector<std::pair<std::string, int>> folders{{"rowA", 2}, {"rowB", 0}, {"rowC", 1}};
  TestHost host(LazyVStack(1, {ForEach(folders, [](const auto& f) { return f.first; },
                                       [](const auto& f) { return Folder{f.first, f.second}; })})
                    .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()}),
                {200, 400});
  std::vector<std::string> order;
  for (const Node* n : host.findAll([](const Node& n) { return n.explicitId().starts_with("row"); })) {
    order.push_back(n->explicitId());
    EXPECT_EQ(n->frame().minY(), static_cast<double>(order.size() - 1) * 41) << n->explicitId();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"rowA", "rowA.0", "rowA.1", "rowB", "rowC", "rowC.0"}));
}

TEST(ViewLayout, FlexibleFramesShareTheRowEvenlyBetweenFixedDividers) {
  // Three panes as wide as they may become, with 1-point dividers between them.
  auto pane = [](const char* title) {
    return Text(title).lineLimit(1).padding(Edges::horizontal, 7).frame(
        {.maxWidth = infinity, .alignment = Alignment::leading()});
  };
  auto divider = [] { return Rectangle().fill(Color::black()).frame(1, 18); };
  TestHost host(HStack(0, {pane("a"), divider(), pane("b"), divider(), pane("c")}).frame({.height = 40}),
                {227, 40});
  const double width = (227 - 2) / 3.0;
  EXPECT_EQ(host.frameOfText("a"), Rect(7, 12, 6.5, 16));
  EXPECT_DOUBLE_EQ(host.frameOfText("b").minX(), width + 1 + 7);
  EXPECT_DOUBLE_EQ(host.frameOfText("c").minX(), 2 * width + 2 + 7);
}

TEST(ViewLayout, BackgroundsAndOverlaysTakeTheSizeOfWhatTheyDecorate) {
  TestHost host(ZStack(Alignment::topLeading(),
                       {Text("abcd")
                            .padding(4)
                            .background(Rectangle().fill(Color::black()).id("bg"))
                            .overlay(Circle().fill(Color::white()).frame(6, 6).id("dot"), Alignment::topTrailing()),
                        Color::clear()}),
                {100, 100});
  EXPECT_EQ(host.frameOfId("bg"), Rect(0, 0, 34, 24));  // 4 characters of 6.5 and a line of 16, padded by 4
  EXPECT_EQ(host.frameOfId("dot"), Rect(28, 0, 6, 6));
}

TEST(ViewLayout, OffsetMovesAViewWithoutMovingItsNeighbours) {
  TestHost host(HStack(0, {Text("ab").offset(5, 7), Text("cd")}), {100, 40});
  EXPECT_EQ(host.frameOfText("ab"), Rect(37 + 5, 12 + 7, 13, 16));
  EXPECT_EQ(host.frameOfText("cd").minX(), 37 + 13);
}

TEST(ViewLayout, TextWrapsWithinItsWidthUnderALineLimit) {
  const std::string text = "one two three four five six seven";
  TestHost host(Text(text).font(Font::system(10)).lineLimit(2).frame(60, 100, Alignment::topLeading()), {60, 100});
  // 12 characters of 5 fit a line: "one two" / "three four…"
  EXPECT_EQ(host.frameOfText(text), Rect(0, 0, 60, 26));
}

TEST(ViewLayout, DividersRunAcrossTheirStack) {
  TestHost host(VStack(0, {Text("a"), Divider(), HStack(0, {Text("b"), Divider(), Text("c")}).frame({.height = 20})}),
                {100, 100});
  const auto dividers = host.findAll([](const Node& n) { return n.kind() == "divider"; });
  ASSERT_EQ(dividers.size(), 2u);
  EXPECT_EQ(dividers[0]->frame().size, base::Size(100, 1));
  EXPECT_EQ(dividers[1]->frame().size, base::Size(1, 20));
}

TEST(ViewLayout, ForEachGridLaysFavouritesOutInColumns) {
  std::vector<int> tiles{1, 2, 3, 4, 5};
  TestHost host(Grid(std::vector<GridItem>(4, GridItem::flexible(10)), 8, 8,
                     {ForEach(tiles, [](int i) { return i; },
                              [](int i) {
                                return RoundedRectangle(10)
                                    .fill(Color::gray(0.9))
                                    .frame({.maxWidth = infinity, .minHeight = 47, .maxHeight = 47})
                                    .id("tile" + std::to_string(i));
                              })})
                    .padding(Edges::horizontal, 8),
                {257, 200});
  // Two rows of 47 and 8 between them, centred in the 200-point window.
  EXPECT_EQ(host.frameOfId("tile1"), Rect(8, 49, 54.25, 47));
  EXPECT_EQ(host.frameOfId("tile4"), Rect(8 + 3 * 62.25, 49, 54.25, 47));
  EXPECT_EQ(host.frameOfId("tile5"), Rect(8, 104, 54.25, 47));
}

namespace {
struct ThemeKey {
  using Value = std::string;
  static Value defaultValue() { return "plain"; }
};
struct ThemeName {
  View body(Ctx& ctx) const { return Text(ctx.environment<ThemeKey>()); }
};
}  // namespace

TEST(Environment, PassesValuesDownToComponents) {
  TestHost host(VStack({ThemeName{}, VStack({ThemeName{}}).environment<ThemeKey>("dark")}), {200, 100});
  EXPECT_NE(host.findText("plain"), nullptr);
  EXPECT_NE(host.findText("dark"), nullptr);
}

TEST(Environment, DisabledReachesEveryNodeInside) {
  TestHost host(VStack({Text("on"), VStack({Text("off")}).disabled()}), {200, 100});
  EXPECT_FALSE(host.findText("on")->disabled());
  EXPECT_TRUE(host.findText("off")->disabled());
}

TEST(HitTesting, FindsTheTopmostViewThatTakesThePointer) {
  TestHost host(ZStack({View(Color::black()).id("under"),
                        Circle().fill(Color::white()).id("dot").frame(20, 20),
                        Text("label").allowsHitTesting(false),
                        View(Color::clear()).frame(10, 10).contentShape(Shape::rectangle()).id("clear").offset(40, 0),
                        View(Color::white()).frame(10, 10).offset(0, 40).hidden()}),
                {100, 100});
  EXPECT_EQ(host.hit({50, 50})->explicitId(), "dot");    // the label over it lets the pointer through
  EXPECT_EQ(host.hit({41, 42})->explicitId(), "under");  // the circle's corner is outside it
  EXPECT_EQ(host.hit({85, 50})->explicitId(), "clear");  // transparent, but its content shape takes it
  EXPECT_EQ(host.hit({50, 85})->explicitId(), "under");  // a hidden view takes nothing
}

TEST(Dump, ShowsKindsDetailsAndFramesIndented) {
  TestHost host(VStack(0, {Text("hi").help("greeting"), Symbol("xmark").accessibilityLabel("Close")}).id("top"),
                {100, 60});
  EXPECT_EQ(host.dump(),
            "vstack spacing=0 #top [42, 14, 16 x 32]\n"
            "  text \"hi\" help=\"greeting\" [44, 14, 13 x 16]\n"
            "  symbol xmark label=\"Close\" [42, 30, 16 x 16]\n");
}

TEST(Accessibility, LabelsTraitsAndHelpStayOnTheOutermostNode) {
  TestHost host(Symbol("xmark")
                    .frame(24, 24)
                    .accessibilityLabel("Close tab")
                    .accessibilityTraits(AccessibilityTraits::button)
                    .help("Close tab"),
                {100, 100});
  const Node* button = host.findLabel("Close tab");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->kind(), "frame");
  EXPECT_EQ(button->help(), "Close tab");
  EXPECT_TRUE(contains(button->accessibilityTraits(), AccessibilityTraits::button));
  EXPECT_FALSE(contains(button->accessibilityTraits(), AccessibilityTraits::selected));
}

TEST(ScrollView, StacksSeveralContentViewsVertically) {
  TestHost host(ScrollView(Group({View(Color::black()).id("a").frame({.height = 30}),
                                  View(Color::white()).id("b").frame({.height = 30})})),
                {100, 200});
  EXPECT_EQ(host.frameOfId("a"), Rect(0, 0, 100, 30));
  EXPECT_EQ(host.frameOfId("b"), Rect(0, 38, 100, 30));
}
