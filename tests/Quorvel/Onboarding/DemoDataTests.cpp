/*
 * Checks the made-up sidebar content that the onboarding demonstrations show, and the small views
 * that go with it. The layout is walked as a tree to reach the tabs in favourites, folders and
 * spaces, and each tab's icon is looked up in the favicon cache that building the layout fills.
 * The shared states are compared by content and by address, since each accessor must keep
 * returning one object with data of its own. The view tests render off screen, find the frame of a
 * text and sample pixels at distances measured from it, so they depend on the sizes of caps and
 * chips.
 */
#include "Quorvel/Onboarding/DemoData.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Base/Url.hpp"
#include "Quorvel/Onboarding/DemoKit.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace app {
namespace {

using sidebar::Node;
using sidebar::NodeList;

// Every tab of a node list, folders opened, in order.
void collectTabs(const NodeList& nodes, std::vector<const Node*>& out) {
  // A node is added before its children, and children are visited whether or not the node is a
  // tab, so folders within folders are reached too. An empty list ends the recursion.
  for (const Node& node : nodes) {
    if (node.isTab()) out.push_back(&node);
    collectTabs(node.children, out);
  }
}

// Favourites of each profile come first, then each space's pinned tabs and its tabs of today. The
// pointers lead into `layout`, which must stay alive and unchanged while they are used.
std::vector<const Node*> allTabs(const sidebar::ArcLayout& layout) {
  std::vector<const Node*> tabs;
  for (const auto& [profile, favorites] : layout.favoritesByProfile) collectTabs(favorites, tabs);
  for (const sidebar::Space& space : layout.spaces) {
    collectTabs(space.pinned, tabs);
    collectTabs(space.today, tabs);
  }
  return tabs;
}

// Takes the top level only: a folder counts as one title, and its contents need a call of their
// own with its children.
std::vector<std::string> titles(const NodeList& nodes) {
  std::vector<std::string> out;
  for (const Node& node : nodes) out.push_back(node.title);
  return out;
}

// A cache that finds no file on disk, so only the drawn icons are in it.
FaviconCache emptyCache() {
  return FaviconCache("/nonexistent", [](const std::filesystem::path&) { return FaviconCache::Image(); });
}

TEST(DemoData, LayoutHasThreeDarkSpacesFourFavoritesAndAnIconForEveryTab) {
  FaviconCache cache = emptyCache();
  base::Result<sidebar::ArcLayout> layout = DemoData::layout(cache);
  // A failed build ends the test here with its message; the lines below read the layout without
  // asking again.
  ASSERT_TRUE(layout) << layout.error().message;

  ASSERT_EQ(layout->spaces.size(), 3u);
  EXPECT_EQ(layout->spaces[0].id, "demo-work");
  EXPECT_EQ(layout->spaces[1].title, "Personal");
  EXPECT_EQ(layout->spaces[2].icon, "book.fill");
  EXPECT_EQ(layout->spaces[2].color, (sidebar::RGB{0.78, 0.48, 0.32}));
  for (const sidebar::Space& space : layout->spaces) {
    EXPECT_TRUE(space.dark) << space.id;
    EXPECT_EQ(space.profile, "Default") << space.id;
  }
  EXPECT_EQ(titles(layout->favoritesByProfile.at("Default")),
            (std::vector<std::string>{"Mail", "Calendar", "Music", "Photos"}));
  // The first pinned node of the work space is a folder, so its children are listed separately.
  EXPECT_EQ(titles(layout->spaces[0].pinned[0].children),
            (std::vector<std::string>{"Product Roadmap", "Design Review", "Sprint Board"}));
  EXPECT_EQ(layout->spaces[1].pinned[0].id, "demo-recipes");
  EXPECT_TRUE(layout->rules.empty());
  ASSERT_TRUE(layout->profiles);
  ASSERT_EQ(layout->profiles->size(), 1u);
  EXPECT_EQ((*layout->profiles)[0].name, "Chrome");

  const std::vector<const Node*> tabs = allTabs(*layout);
  EXPECT_EQ(tabs.size(), 21u);
  // A set drops duplicates: if two of the 21 tabs shared an address, it would hold 20 and the
  // comparison of sizes below would fail.
  std::set<std::string> urls;
  std::vector<std::string> pasHosts;
  for (const Node* tab : tabs) {
    ASSERT_TRUE(tab->url) << tab->id;
    urls.insert(*tab->url);
    auto url = base::Url::parse(*tab->url);
    ASSERT_TRUE(url) << *tab->url;
    EXPECT_EQ(url->scheme(), "https") << *tab->url;
    EXPECT_EQ(url->path(), "/") << *tab->url;
    const std::string host = url->host().value_or("");
    // These domains are reserved for documentation, so no demo tab points at a real site. The
    // leading dot demands a subdomain; the bare domain would not pass.
    const bool reserved = host.ends_with(".example.com") || host.ends_with(".example.org") ||
                          host.ends_with(".example.net");
    EXPECT_TRUE(reserved) << host;
    // Collects the ids of tabs whose host contains "pas". Exactly one may, so that these letters
    // lead to a single tab; a new tab with such a host would break this.
    if (host.find("pas") != std::string::npos) pasHosts.push_back(tab->id);
    // The id is looked up before at() reads it, and the image found must not be null either.
    EXPECT_TRUE(cache.images().contains(tab->id) && cache.images().at(tab->id)) << tab->id;
  }
  EXPECT_EQ(urls.size(), tabs.size()) << "every address differs";
  EXPECT_EQ(pasHosts, std::vector<std::string>{"demo-pasta"});
  // Folders get no icon.
  EXPECT_FALSE(cache.images().contains("demo-projects"));
}

TEST(DemoData, BuildingTwiceGivesEqualLayoutsAndReplacesTheIconsWithNewIdenticalOnes) {
  FaviconCache cache = emptyCache();
  auto first = DemoData::layout(cache);
  // Kept from before the second build, which puts another image under the same id. Comparing the
  // two handles shows that the icon was replaced, and comparing pixels shows that it looks the
  // same.
  const FaviconCache::Image before = cache.images().at("demo-pasta");
  auto second = DemoData::layout(cache);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  const FaviconCache::Image after = cache.images().at("demo-pasta");
  ASSERT_TRUE(before && after);
  EXPECT_NE(before, after);
  // Every third pixel in both directions, 0 to 63, makes 22 × 22 = 484 samples.
  for (int y = 0; y < 64; y += 3) {
    for (int x = 0; x < 64; x += 3) ASSERT_EQ(before->pixel(x, y), after->pixel(x, y)) << x << "," << y;
  }
}

TEST(DemoData, IconIsARoundedSquareInItsColourWithTheSymbolInWhite) {
  const ui::Color colour = DemoColors::orange;
  auto withSymbol = DemoData::icon("fork.knife", colour);
  // A symbol that does not exist still yields an icon: the plain square without any drawing on it.
  auto unknown = DemoData::icon("no.such.symbol", colour);
  for (const auto& icon : {withSymbol, unknown}) {
    ASSERT_EQ(icon->width(), 64);
    ASSERT_EQ(icon->height(), 64);
    EXPECT_EQ(icon->pixel(0, 0).alpha, 0) << "the corner is rounded off";
    EXPECT_COLOR_NEAR(icon->pixel(2, 32), colour, "left edge");
  }
  // Counts nearly white pixels in the inner 48 × 48 square, away from the rounded edge. Each
  // comparison adds 1 or 0. The plain square must give exactly 0, which shows that the white in
  // the other icon comes from its symbol.
  auto whitePixels = [](const ui::Bitmap& icon) {
    int count = 0;
    for (int y = 8; y < 56; ++y) {
      for (int x = 8; x < 56; ++x) count += viewsupport::near(icon.pixel(x, y), ui::Color::white(), 0.05);
    }
    return count;
  };
  EXPECT_GT(whitePixels(*withSymbol), 40);
  EXPECT_EQ(whitePixels(*unknown), 0);
  EXPECT_COLOR_NEAR(unknown->pixel(32, 32), colour, "centre of the plain square");
  EXPECT_TRUE(withSymbol->writePng(viewsupport::pngPath("DemoIcon.png")).ok());
}

struct StateCase {
  const char* name;
  // A function and not a reference, so that the test can call the accessor twice and compare the
  // addresses it returns.
  std::function<sidebar::SidebarState&()> state;
  int spaceIndex;
  std::string selected;
  std::vector<std::string> pinned;
  std::vector<std::string> today;
};

TEST(DemoStates, EachShowsItsSpaceSelectionAndTabs) {
  const std::vector<std::string> workPinned{"Projects", "Team Chat", "Shared Docs"};
  // "beforePin" and "pinned" are the two sides of one action: "Release Checklist" leaves the tabs
  // of today and joins the end of the pinned ones, while it stays selected and the space stays the
  // same.
  const std::vector<StateCase> cases{
      {"work", DemoStates::work, 0, "demo-roadmap", workPinned, {"Q1 Planning Notes", "Release Checklist"}},
      {"personal", DemoStates::personal, 1, "demo-pasta", {"Recipes", "Trip Ideas", "Monthly Budget"},
       {"Weekend Weather", "Running Playlist"}},
      {"pinned", DemoStates::pinned, 0, "demo-release",
       {"Projects", "Team Chat", "Shared Docs", "Release Checklist"}, {"Q1 Planning Notes"}},
      {"beforePin", DemoStates::beforePin, 0, "demo-release", workPinned,
       {"Q1 Planning Notes", "Release Checklist"}},
  };
  for (const StateCase& c : cases) {
    sidebar::SidebarState& state = c.state();
    EXPECT_EQ(state.spaceIndex(), c.spaceIndex) << c.name;
    EXPECT_EQ(state.selectedTab(), c.selected) << c.name;
    // The space is read through a pointer in the next lines, so a state without one ends the test.
    ASSERT_TRUE(state.space()) << c.name;
    EXPECT_EQ(titles(state.space()->pinned), c.pinned) << c.name;
    EXPECT_EQ(titles(state.space()->today), c.today) << c.name;
    EXPECT_FALSE(state.onChange || state.onActivate || state.onGo) << c.name << " has no hooks";
    EXPECT_EQ(&c.state(), &state) << c.name << " is made once";
  }
  // Each has data of its own: pinning in one showed in no other.
  EXPECT_NE(&DemoStates::pinned().layout(), &DemoStates::beforePin().layout());
  EXPECT_NE(&DemoStates::work().layout(), &DemoStates::personal().layout());
}

// --- Views ---

ui::TextEngine& pango() {
  // Made on first use and kept until the program ends, so the pointer given to each host stays
  // valid.
  static ui::PangoTextEngine engine;
  return engine;
}

TEST(MiniSidebar, ShowsTheTopOfTheRealSidebarAndTakesNoPointer) {
  ui::TestHost host(MiniSidebar{.state = &DemoStates::work(), .height = 300}, {400, 400},
                    ui::TestHost::Options{.text = &pango()});
  EXPECT_TRUE(host.findText("Work") || host.findText("Product Roadmap"));
  EXPECT_TRUE(host.writePng(viewsupport::pngPath("MiniSidebar.png"), Welcome::ink).ok());
  // Checked before the first child is read.
  ASSERT_EQ(host.root().children().size(), 1u);
  const base::Rect frame = host.root().children()[0]->frame();
  EXPECT_EQ(frame.size, (base::Size{257, 300}));
  // Points near the top, in the middle and near the bottom of the 300 high sidebar; a hit of null
  // means that no node there would take the pointer.
  for (double y : {20.0, 150.0, 290.0}) EXPECT_EQ(host.hit({frame.midX(), frame.minY() + y}), nullptr) << y;
}

// Renders a view at its stage on black, where the caps' shadows vanish.
struct Rendered {
  ui::Bitmap bitmap;
  base::Rect frame;  // of the node with the given text
};

// The host is gone when this returns, so the frame and the bitmap are handed back as values.
Rendered render(ui::View view, base::Size size, const std::string& text, ui::Color background) {
  ui::TestHost host(std::move(view), size, ui::TestHost::Options{.text = &pango()});
  const base::Rect frame = host.frameOfText(text);
  return Rendered{host.render(background), frame};
}

TEST(Keys, APressedCapIsLighterOutlinedInSunAndLowerOnTheSameShadow) {
  struct Look {
    double press;
    double grey;         // the cap's fill, at 0.94 opacity
    ui::Color edge;      // its left edge
    int drop;            // how far the cap stands below its place
  };
  // Over black, a fill at 0.94 opacity keeps 0.94 of its grey: 0.17 gives about 0.16 and 0.27
  // about 0.25. At rest the edge has the colour of the fill, so no outline shows; pressed, it is
  // sun.
  const std::vector<Look> looks{
      {0, 0.17 * 0.94, ui::Color::gray(0.17 * 0.94), 0},
      {1, 0.27 * 0.94, Welcome::sun, 2},
  };
  for (const Look& look : looks) {
    const Rendered r = render(Keys{.keys = {"Ctrl", "S"}, .press = look.press}, {200, 100}, "S", ui::Color::black());
    // The cap around "S": 48 × 40 points, centred on its text.
    const int left = static_cast<int>(r.frame.midX()) - 24;
    const int top = static_cast<int>(r.frame.midY()) - 20 - static_cast<int>(look.drop);
    const int midY = static_cast<int>(r.frame.midY());
    // Three points in from the left edge, past the outline and still short of the letter.
    EXPECT_COLOR_NEAR(r.bitmap.pixel(left + 3, midY), ui::Color::gray(look.grey), "fill");
    EXPECT_COLOR_NEAR(r.bitmap.pixel(left, midY), look.edge, "edge");
    // Its top edge, found from above.
    int edge = 0;
    while (edge < 100 && r.bitmap.pixel(left + 24, edge).red < 0.05) ++edge;
    // The scan above goes down the middle column of the cap to the first pixel that is not nearly
    // black, and gives up at 100, the height of the stage. One point is allowed for a softened
    // edge.
    EXPECT_NEAR(edge, top + look.drop, 1) << look.press;
  }
  // On white the shadow shows: it stays where it was while the cap sinks.
  const Rendered up = render(Keys{.keys = {"S"}, .press = 0}, {200, 100}, "S", ui::Color::white());
  const Rendered down = render(Keys{.keys = {"S"}, .press = 1}, {200, 100}, "S", ui::Color::white());
  EXPECT_TRUE(down.bitmap.writePng(viewsupport::pngPath("KeysPressed.png")).ok());
  const int x = static_cast<int>(up.frame.midX());
  // The cap reaches 20 below its centre, and 2 more when pressed, so 4 below its resting edge is
  // clear of both and shows shadow alone.
  const int below = static_cast<int>(up.frame.midY()) + 20 + 4;
  EXPECT_COLOR_NEAR(up.bitmap.pixel(x, below), down.bitmap.pixel(x, below), "shadow under the cap");
  // Without this the comparison above would also hold if neither cap had a shadow, as both pixels
  // would be white.
  EXPECT_LT(up.bitmap.pixel(x, below).red, 0.97) << "a shadow is drawn";
}

TEST(DemoPage, DrawsATabStripOnlyWhenGivenOneWithOnlyTheFirstChipWhite) {
  const ui::Color grey = ui::Color::gray(0.86);
  const Rendered plain = render(DemoPage{.title = "Page", .accent = DemoColors::teal}, {500, 300}, "Page",
                                Welcome::ink);
  EXPECT_COLOR_NEAR(plain.bitmap.pixel(40, 4), ui::Color::white(), "top of a page without strip");
  // The banner is teal at 0.85 over the white page, so 0.15 of the white comes through.
  EXPECT_COLOR_NEAR(plain.bitmap.pixel(40, 18 + 35),
                    viewsupport::composite(DemoColors::teal, 0.85, ui::Color::white()), "banner");

  ui::TestHost host(DemoPage{.title = "Page", .accent = DemoColors::teal, .tabStrip = {"First", "Second"}},
                    {500, 300}, ui::TestHost::Options{.text = &pango()});
  const ui::Bitmap strip = host.render(Welcome::ink);
  EXPECT_TRUE(strip.writePng(viewsupport::pngPath("DemoPage.png")).ok());
  const base::Rect first = host.frameOfText("First");
  const base::Rect second = host.frameOfText("Second");
  // Five points before the label lies within the chip's padding, where no letter covers the fill.
  auto beside = [&](const base::Rect& text) {
    return strip.pixel(static_cast<int>(text.minX()) - 5, static_cast<int>(text.midY()));
  };
  EXPECT_COLOR_NEAR(beside(first), ui::Color::white(), "current chip");
  // Black at 0.06 over the strip's 0.86 gives 0.86 × 0.94, about 0.81: slightly darker than the
  // strip itself.
  EXPECT_COLOR_NEAR(beside(second), viewsupport::composite(ui::Color::black(), 0.06, grey), "other chip");
  EXPECT_COLOR_NEAR(strip.pixel(static_cast<int>(second.maxX()) + 40, 3), grey, "the strip beyond the chips");
  EXPECT_NEAR(first.midY(), 6 + 12, 1) << "chips are 24 high, 6 below the top";
}

}  // namespace
}  // namespace app
