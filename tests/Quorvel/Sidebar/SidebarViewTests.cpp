/*
 * Drives the whole sidebar, and single pages of it, through ui::TestHost on a run loop whose time
 * moves only when a test moves it. A test puts pointer, key, drag or state changes in, lets the
 * loop reach its next frame, and then looks: a tree read before that frame can still be the old
 * one. Results are read from the node tree, from popups (each a host of its own), from rendered
 * pixels, from the SidebarState, and from the call log of the recording controller. The expected
 * pixels are theme colours composed over a light or dark base at a given opacity.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"
#include "Quorvel/Sidebar/ThemePicker.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "Support/Frames.hpp"
#include "UI/DragSession.hpp"
#include "Quorvel/Sidebar/RenameField.hpp"
#include "Quorvel/Sidebar/Translucency.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "UI/TextFieldNode.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::SidebarView;
using app::Theme;
using app::RecentFiles::File;
using sidebar::Node;
using sidebar::NodeList;
using viewsupport::space;
using viewsupport::stateWith;

namespace {

// The tests also use plain numbers that rest on this width: x = 128 for the middle, x = 250 for a
// point near the right edge, and 257 as the divisor of the swipe's wash. Change them together.
constexpr double kWidth = 257;
constexpr double kHeight = 900;
// The fixture's clock reads this moment and the files are dated back from it, so ages come out the
// same on each run.
const base::Date kNow{800000000};
// Handed to render() for the light pictures. The expected sidebar colours are composed on
// kLightBase or kDarkBase, not on this one.
const ui::Color kUnder = ui::Color::white();
// What the window shows under the gradient of a light and of a dark Space.
const ui::Color kLightBase = app::Translucency::lightBackground;
const ui::Color kDarkBase = app::Translucency::darkBackground;

Node tab(std::string id, std::string title) {
  Node n;
  n.id = std::move(id);
  n.title = std::move(title);
  // Reads n.id, since the parameter was moved from two lines above.
  n.url = "https://example.org/" + n.id;
  return n;
}

Node folder(std::string id, std::string title, NodeList children) {
  Node n;
  n.id = std::move(id);
  n.kind = Node::Kind::folder;
  n.title = std::move(title);
  n.children = std::move(children);
  return n;
}

// Gives a split no title of its own, unlike a folder; its panes are the children.
Node split(std::string id, NodeList tabs) {
  Node n;
  n.id = std::move(id);
  n.kind = Node::Kind::split;
  n.children = std::move(tabs);
  return n;
}

// Newest first: file0.pdf is one minute older than kNow, file1.pdf two, and file i is i + 1
// minutes older. The tests of the newest four count on this order, in which file4.pdf is the first
// one left out.
std::vector<File> files(int count) {
  std::vector<File> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(File{"/home/ada/Downloads/file" + std::to_string(i) + ".pdf", kNow.plus(-60.0 * (i + 1))});
  }
  return out;
}

// Two Spaces, "Alpha" (current) with a few tabs and "Beta", in a whole
// sidebar on the virtual-time loop. The recent stack lists `recent`, and
// the fixture counts how often it was listed.
struct Frame {
  Frame() : Frame(stateWith({space("A", "Alpha"), space("B", "Beta")})) {}
  // The caller owns `text`. The picture tests declare their engine before the Frame, so that it is
  // destroyed after the host that draws with it.
  explicit Frame(std::unique_ptr<sidebar::SidebarState> s, base::Size size = {kWidth, kHeight},
                 ui::TextEngine* text = nullptr)
      : state(std::move(s)),
        host(controller.around(ui::View(SidebarView{state.get(),
                                                    [this] {
                                                      // Counts calls, not files, so a test can tell cards
                                                      // kept from an earlier listing from cards listed
                                                      // again.
                                                      ++listings;
                                                      // Returns a copy, so a test that changes `recent`
                                                      // alters what the next listing finds and leaves an
                                                      // earlier result as it was.
                                                      return recent;
                                                    }})
                                   .environment<app::ClockKey>(&clock)
                                   .environment<app::RecentFilesScannerKey>(&scanner)),
             size, {.text = text, .loop = &loop}) {
    host.root();
  }

  // Runs what is pending after the clock has moved, so that work posted by a timer on the way is
  // done before the test looks.
  void wait(double seconds) {
    loop.advance(seconds);
    loop.runPending();
  }
  // Delivers the event and then runs one frame, so the lookups that follow see the tree the event
  // led to. Using host.moveTo() directly would leave that frame to the caller.
  void moveTo(base::Point p) {
    host.moveTo(p);
    testsupport::nextFrame(loop);
  }
  void click(base::Point p) {
    host.click(p);
    testsupport::nextFrame(loop);
  }

  // The Library button's square: 8 points in, centred in the bar.
  base::Point libraryButton() const { return {8 + 16, size().height - 25}; }
  // A place to take the pointer away to: (128.5, 450) at the default size, far above the Library
  // button's centre at (24, 875).
  base::Point middle() const { return {size().width / 2, size().height / 2}; }
  base::Size size() const { return host.host().size(); }
  // Looks for file0.pdf alone. It answers false when `recent` holds no such file, even if the
  // stack is up, so the test without files looks for the pages' mask instead.
  bool cardsShown() { return host.findLabel("file0.pdf") != nullptr; }
  // Renders the whole window for each call. Tests that probe several points of one picture render
  // once and read the bitmap.
  ui::Color pixel(base::Point p) {
    return host.render(kUnder).pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // The order of the members matters: they are built from the top down and destroyed from the
  // bottom up. The host comes last because its view takes pointers to the state, clock, scanner
  // and loop, and its lambda reads `recent` and `listings`.
  std::unique_ptr<sidebar::SidebarState> state;
  base::ManualRunLoop loop;
  base::ManualClock clock{kNow};
  // Jobs run at once, so the cards are expected right after the one frame of moveTo(), with no
  // wait for a listing.
  app::RecentFilesScanner scanner{loop, base::OffLoopJobs::Running::atOnce};
  std::vector<File> recent = files(3);
  int listings = 0;
  actionsupport::RecordingController controller;
  // Mutable because the const helpers size(), middle() and libraryButton() go through host.host().
  mutable ui::TestHost host;
};

}  // namespace

// --- The column ----------------------------------------------------------------------

TEST(SidebarViewColumn, IsTheSidebarsWidthAndPaintsTheCurrentSpacesGradient) {
  Frame f;

  EXPECT_EQ(f.host.root().frame().size, (base::Size{kWidth, kHeight}));
  const Theme theme = Theme::of(f.state->space());
  // Rows 0 and kHeight - 1 are the first and last pixel rows, where the vertical gradient is
  // closest to its two end colours.
  EXPECT_COLOR_NEAR(f.pixel({128, 0}), viewsupport::composite(theme.top, 0.88, kLightBase), "top");
  EXPECT_COLOR_NEAR(f.pixel({128, kHeight - 1}), viewsupport::composite(theme.bottom, 0.88, kLightBase), "bottom");
}

TEST(SidebarViewColumn, AnOutOfRangeSpaceIndexUsesTheFixedLightPaletteAndAnEmptyHeader) {
  auto state = stateWith({space("A", "Alpha")});
  // The one Space is made nearly black and dark. Had the bad index fallen back to the first Space,
  // the window would show that colour and not the fixed light one.
  state->data().editLayout([](sidebar::ArcLayout& layout) {
    layout.spaces[0].color = sidebar::RGB{0.1, 0.1, 0.1};
    layout.spaces[0].dark = true;
  });
  state->setSpaceIndex(5);
  ASSERT_EQ(state->space(), nullptr);
  Frame f(std::move(state));
  const Theme light = Theme::light();
  EXPECT_COLOR_NEAR(f.pixel({128, 0}), viewsupport::composite(light.top, 0.88, kLightBase), "top");

  // The page of a Space that is missing: no title, the dot of no icon.
  bool confirm = false;
  // Stays empty, so the page has neither a deletion nor an icon picker asked for. `confirm` would
  // turn true only if the page wrote to the deletion binding unasked.
  std::optional<int> none;
  app::ScrollModel scroll;
  // The missing Space's page is built by itself here, with the same index 5, so that its header
  // can be searched apart from the rest of the sidebar.
  ui::TestHost page(f.controller.around(SidebarView::Page{
                        .state = f.state.get(),
                        .index = 5,
                        .scroll = &scroll,
                        .confirmDelete = {[&] { return none; }, [&](std::optional<int>) { confirm = true; }},
                        .iconPickerFor = {[&] { return none; }, [](std::optional<int>) {}}}),
                    {kWidth, 200});
  EXPECT_EQ(page.findText("Alpha"), nullptr);
  EXPECT_NE(page.findSymbol("circle.fill"), nullptr);
  EXPECT_FALSE(confirm);
}

TEST(SidebarViewColumn, TheNewSpaceFormReplacesTheContentOnADarkBlueBackground) {
  Frame f;
  // Compared twice: after the first click, and again after a click at the same point while the
  // form shows. The second comparison holds only if that click adds no call.
  const std::vector<std::string> opened{"openCommandBar currentTab Alpha"};
  // y = 43, four points below 39, where the area that opens the command bar begins.
  const base::Point abovePill{128, 7 + 32 + 4};
  f.click(abovePill);
  EXPECT_EQ(f.controller.calls, opened);

  f.state->setDrafting(true);
  f.loop.runPending();
  EXPECT_NE(f.host.findText("Create Space"), nullptr);
  const ui::Color top = ui::Color::rgb255(16, 17, 44);
  // Sampled two points in from the left at the very top. While drafting, the colour is laid at
  // 0.97 over the dark base, although the current Space is a light one.
  EXPECT_COLOR_NEAR(f.pixel({2, 0}), viewsupport::composite(top, 0.97, kDarkBase), "drafting background");
  // The address pill is gone with the rest of the content.
  f.click(abovePill);
  EXPECT_EQ(f.controller.calls, opened);

  f.wait(0.5);  // the form has come in
  f.click(f.host.frameOfText("Cancel").center());
  EXPECT_FALSE(f.state->drafting());
  EXPECT_EQ(f.host.findText("Create Space"), nullptr);
}

TEST(SidebarViewColumn, TheAddressPillAndTheSpaceAboveItOpenTheCommandBarOnTheCurrentTab) {
  Frame f;
  const double pillTop = 7 + 32;
  // With pillTop = 39 the points are (5, 40), (250, 40) and (250, 46): both ends of the area's
  // first rows, then further down at the right end. The log must hold one call for each click, in
  // the same words.
  for (base::Point p : {base::Point{5, pillTop + 1}, base::Point{250, pillTop + 1}, base::Point{250, pillTop + 7}}) {
    f.click(p);
  }
  EXPECT_EQ(f.controller.calls, std::vector<std::string>(3, "openCommandBar currentTab Alpha"));
}

// --- The buttons -------------------------------------------------------------------

TEST(SidebarViewButtons, EachToolbarAndBarButtonDoesItsOneThing) {
  Frame f;
  // A reference to the controller's own log. Navigation goes through the state's onNavigate and
  // not the controller, so the hook below writes into the same log and one comparison covers both
  // routes.
  std::vector<std::string>& log = f.controller.calls;
  f.state->onNavigate = [&](const std::string& tabId, sidebar::NavAction action) {
    log.push_back(tabId + " " + std::string(sidebar::rawValue(action)));
  };
  // Navigation needs a tab to act on: t1 is put into the Space, made live and selected, and its id
  // then leads the three navigation entries, as in "t1 back".
  f.state->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[0].today = {tab("t1", "One")}; });
  f.state->data().setLive({"t1"});
  f.state->setSelectedTab("t1");
  struct Case {
    const char* label;
    std::vector<std::string> expected;
  } cases[] = {
      {"Hide sidebar", {"hideSidebar Alpha"}},
      {"Go back", {"t1 back"}},
      {"Go forward", {"t1 forward"}},
      {"Reload this page", {"t1 reload"}},
      {"Library", {"showLibrary toggle Alpha"}},
  };
  for (const Case& c : cases) {
    // Cleared before each click, so the comparison is with the whole list of that click's calls
    // and an additional call fails it too.
    log.clear();
    f.click(f.host.frameOfLabel(c.label).center());
    EXPECT_EQ(log, c.expected) << c.label;
  }
}

TEST(SidebarViewButtons, ThePlusMenusActionsCloseItAndDoTheirThing) {
  struct Case {
    const char* item;
    std::function<void(Frame&, std::vector<std::string>&)> check;
  } cases[] = {
      {"New Space", [](Frame& f, auto&) { EXPECT_TRUE(f.state->drafting()); }},
      {"New Folder",
       [](Frame& f, auto&) {
         // Guards the back() below, which needs a non-empty list. A failed ASSERT leaves this
         // lambda but not the test around it.
         ASSERT_EQ(f.state->space()->pinned.size(), 1u);
         const Node& made = f.state->space()->pinned.back();
         EXPECT_EQ(made.title, "New Folder");
         EXPECT_EQ(f.state->renaming(), made.id);
       }},
      {"New Split", [](Frame&, auto& log) { EXPECT_EQ(log, (std::vector<std::string>{"addSplit Alpha"})); }},
      {"New Tab", [](Frame&, auto& log) { EXPECT_EQ(log, (std::vector<std::string>{"openCommandBar newTab Alpha"})); }},
  };
  // Each item gets a new Frame, because the actions leave state behind: New Space leaves the form
  // open, New Folder a node being renamed.
  for (const Case& c : cases) {
    Frame f;
    std::vector<std::string>& log = f.controller.calls;
    f.click(f.host.frameOfLabel("New").center());
    ASSERT_EQ(f.host.popups().size(), 1u) << c.item;
    // The button's symbol tells whether the menu is up: a cross while it is open, a plus again
    // once it has closed.
    EXPECT_NE(f.host.findSymbol("xmark"), nullptr);
    // The popup is a host with its own coordinates, so the item's frame must be looked up and
    // clicked in the menu, not in the window. The reference is not used after the frame that
    // closes the popup.
    ui::TestHost& menu = f.host.popup(0);
    menu.click(menu.frameOfText(c.item).center());
    testsupport::nextFrame(f.loop);
    EXPECT_TRUE(f.host.popups().empty()) << c.item;
    EXPECT_NE(f.host.findSymbol("plus"), nullptr);
    c.check(f, log);
  }
}

// The index says that a deletion is pending, and the id says which Space it is about. In the
// second case moving C from 2 to 1 turns A, B, C into A, C, B. Index 1 is now C, yet B must go,
// leaving A, C. An id that matches nothing deletes nothing, even with a valid index, and so does a
// missing index with a valid id.
TEST(SidebarViewButtons, ADeletionConfirmedActsOnTheSpaceThatWasAskedAbout) {
  struct Case {
    const char* name;
    std::optional<int> pending;
    std::optional<std::string> id;
    std::function<void(sidebar::SidebarState&)> meanwhile;
    std::vector<std::string> left;
  } cases[] = {
      {"as asked", 1, "B", {}, {"A", "C"}},
      {"another Space moved into its place", 1, "B",
       [](sidebar::SidebarState& s) { s.moveSpace(2, 1); }, {"A", "C"}},
      {"it is gone already", 1, "X", {}, {"A", "B", "C"}},
      {"nothing pending", std::nullopt, "B", {}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    auto state = stateWith({space("A", "Alpha"), space("B", "Beta"), space("C", "Gamma")});
    // Most cases leave this function empty, and calling an empty std::function throws.
    if (c.meanwhile) c.meanwhile(*state);
    SidebarView::confirmDeletion(*state, c.pending, c.id);
    std::vector<std::string> left;
    for (const sidebar::Space& s : state->layout().spaces) left.push_back(s.id);
    EXPECT_EQ(left, c.left) << c.name;
  }
}

// --- The recent stack ----------------------------------------------------------------

TEST(SidebarViewRecentStack, ShowsOnTheLibraryButtonAndHidesAQuarterSecondAfterThePointerLeaves) {
  Frame f;
  f.moveTo(f.libraryButton());
  // Hovering lists the files once, and the three default files leave no file3.pdf to find.
  EXPECT_EQ(f.listings, 1);
  EXPECT_TRUE(f.cardsShown());
  EXPECT_EQ(f.host.findLabel("file3.pdf"), nullptr);

  // It slides up from the bottom edge while fading in.
  const auto sliding = [&] {
    // Matches nodes that are both shifted down and partly transparent, which holds while the stack
    // comes in. Halfway through there must be exactly one, so the cards move as a group; at the
    // end of the duration there must be none.
    return f.host.findAll([](const ui::Node& n) { return n.look().shift.y > 0 && n.opacity() < 1; });
  };
  f.wait(SidebarView::stackShowDuration / 2);
  ASSERT_EQ(sliding().size(), 1u);
  EXPECT_TRUE(viewsupport::labelled(*sliding().front(), "file0.pdf")) << "the whole stack slides";
  f.wait(SidebarView::stackShowDuration / 2);
  EXPECT_TRUE(sliding().empty());

  f.moveTo(f.middle());
  // Just short of the delay of 0.25 s. The next wait adds 0.18 s, which makes 0.42 s against 0.25
  // s of delay plus 0.15 s of fade; the remaining 0.02 s is slack for frames.
  f.wait(0.24);
  EXPECT_TRUE(f.cardsShown()) << "still within the delay";
  f.wait(0.01 + 0.15 + 0.02);  // the delay ends, then the fade
  EXPECT_FALSE(f.cardsShown());
}

TEST(SidebarViewRecentStack, OnlyTheNewestFourAreListedOnce) {
  Frame f;
  // Set before the first hover, since the listing is taken when the stack opens.
  f.recent = files(6);
  f.moveTo(f.libraryButton());
  for (int i = 0; i < 4; ++i) EXPECT_NE(f.host.findLabel("file" + std::to_string(i) + ".pdf"), nullptr) << i;
  EXPECT_EQ(f.host.findLabel("file4.pdf"), nullptr);
}

TEST(SidebarViewRecentStack, MovingFromTheButtonOntoTheStackKeepsItWithoutListingAgain) {
  Frame f;
  f.moveTo(f.libraryButton());
  // The card's centre is read after this wait. During the slide its frame could still differ from
  // where the card comes to rest.
  f.wait(SidebarView::stackShowDuration);  // the stack has come in
  const base::Point card = f.host.frameOfLabel("file0.pdf").center();
  f.moveTo(card);
  // Longer than the hide delay and the fade together, so a stack that had begun to hide when the
  // pointer left the button would be gone by now.
  f.wait(0.5);
  EXPECT_TRUE(f.cardsShown());
  // A file that arrives now stays out until the stack has closed and opened.
  f.recent = files(1);
  // The label shown for a file is the last part of its path, so new.pdf cannot be mistaken for a
  // card of the first listing.
  f.recent.front().path = "/home/ada/Downloads/new.pdf";
  f.moveTo(f.libraryButton());
  f.moveTo(card);
  EXPECT_EQ(f.listings, 1);
  EXPECT_EQ(f.host.findLabel("new.pdf"), nullptr);

  f.moveTo(f.middle());
  // Lets the stack close completely. Only then does the next hover list again, which takes the
  // count from 1 to 2.
  f.wait(0.5);
  EXPECT_FALSE(f.cardsShown());
  f.moveTo(f.libraryButton());
  EXPECT_EQ(f.listings, 2);
  EXPECT_NE(f.host.findLabel("new.pdf"), nullptr);
}

TEST(SidebarViewRecentStack, WithTheLibraryOpenRestingOnTheButtonShowsNothing) {
  Frame f;
  f.state->setLibraryOpen(true);
  f.moveTo(f.libraryButton());
  f.wait(0.5);
  // Checks the count as well as the cards: with the Library open the files are not even listed.
  EXPECT_EQ(f.listings, 0);
  EXPECT_FALSE(f.cardsShown());
}

TEST(SidebarViewRecentStack, WithNoFilesTheStackShowsNoCardsButThePagesStillFade) {
  Frame f;
  f.recent.clear();
  // The pages' mask: a mask as tall as the pages (the strip has one of its own).
  const auto masks = [&] {
    return f.host.findAll([](const ui::Node& n) { return n.kind() == "mask" && n.frame().height() > 200; }).size();
  };
  EXPECT_EQ(masks(), 0u) << "nothing fades before";
  f.moveTo(f.libraryButton());
  EXPECT_EQ(f.listings, 1);
  EXPECT_TRUE(f.host.findAll([](const ui::Node& n) { return n.accessibilityLabel().ends_with(".pdf"); }).empty());
  // Stands although no card was drawn, so the pages' fade depends on the stack being shown and not
  // on its having files.
  EXPECT_EQ(masks(), 1u) << "the pages fade while the stack shows";
  f.moveTo(f.middle());
  f.wait(SidebarView::stackHideDelay + SidebarView::stackHideDuration + 0.02);
  EXPECT_EQ(masks(), 0u);
}

TEST(SidebarViewRecentStack, ClickingTheLibraryButtonHidesTheStackAtOnceAndOpensTheLibrary) {
  Frame f;
  f.moveTo(f.libraryButton());
  ASSERT_TRUE(f.cardsShown());
  f.click(f.libraryButton());
  // click() runs a single frame. A fade of 0.15 s would still have the cards in the tree at this
  // point.
  EXPECT_FALSE(f.cardsShown()) << "no fade";
  EXPECT_EQ(f.controller.calls, (std::vector<std::string>{"showLibrary toggle Alpha"}));
}

// --- A Space's page ------------------------------------------------------------------

namespace {

// One page, as the pager shows it, with the frame's two requests held here.
struct PageFixture {
  // The two requests are held as Observed values in the fixture and passed to the page as getter
  // and setter pairs. A test can thus raise a request by setting the value and see the page end it
  // by reading the value back.
  PageFixture()
      : state(stateWith({space("A", "Alpha"), space("B", "Beta")})),
        host(controller.around(SidebarView::Page{.state = state.get(),
                                                 .index = 0,
                                                 .scroll = &scroll,
                                                 .confirmDelete = {[this] { return confirmDelete(); },
                                                                   [this](std::optional<int> v) { confirmDelete.set(v); }},
                                                 .iconPickerFor = {[this] { return iconPickerFor(); },
                                                                   [this](std::optional<int> v) { iconPickerFor.set(v); }}}),
             {kWidth, 300}, {.loop = &loop}) {
    // The page under test shows Alpha, while t1 to t3 live in Beta, so dropping them on the header
    // has to carry them from one Space to another.
    state->data().editLayout([](sidebar::ArcLayout& layout) {
      layout.spaces[0].pinned = {tab("p1", "Pinned")};
      layout.spaces[1].today = {tab("t1", "One"), tab("t2", "Two"), tab("t3", "Three")};
    });
    host.root();
  }

  base::Point header() { return {200, 8 + 18}; }
  void wait(double seconds) {
    loop.advance(seconds);
    loop.runPending();
  }
  std::vector<std::string> pinnedIds(int index) {
    std::vector<std::string> ids;
    for (const Node& n : state->layout().spaces[static_cast<std::size_t>(index)].pinned) ids.push_back(n.id);
    return ids;
  }
  // A drag from another view of the window carrying `items`, dropped at `at`.
  bool dropItems(std::vector<std::string> items, base::Point at) {
    // The session names this same host as its source, and holds ids only; what they stand for is
    // found when they are dropped.
    auto session = std::make_shared<ui::DragSession>(std::move(items), host.host(), nullptr, base::Point{});
    // Brings the drag over the target before the drop, as a pointer would. The result of drop()
    // tells whether a view took the items.
    session->moved(&host.host(), at);
    return session->drop(&host.host(), at);
  }

  std::unique_ptr<sidebar::SidebarState> state;
  app::ScrollModel scroll;
  base::Observed<std::optional<int>> confirmDelete;
  base::Observed<std::optional<int>> iconPickerFor;
  base::ManualRunLoop loop;
  actionsupport::RecordingController controller;
  ui::TestHost host;
};

}  // namespace

TEST(SidebarViewPage, ADoubleClickOnTheHeaderRenamesTheSpace) {
  struct Case {
    const char* typed;
    ui::Key end;
    const char* title;
  } cases[] = {
      {"Work", ui::Key::returnKey, "Work"},
      {"   ", ui::Key::returnKey, "Alpha"},  // a blank name keeps the old one
      {"Work", ui::Key::escape, "Alpha"},
  };
  for (const Case& c : cases) {
    PageFixture f;
    f.host.doubleClick(f.header());
    f.loop.runPending();
    // The Space's title shares the renaming slot with the nodes, which are named there by their
    // ids; "space" marks the title.
    EXPECT_EQ(f.state->renaming(), "space");
    const auto fields = f.host.findAll([](const ui::Node& n) { return n.asTextField() != nullptr; });
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields.front()->asTextField()->value(), "Alpha");
    // The field takes the keyboard after this delay, so typing must wait for it.
    f.wait(app::RenameField::focusDelay);
    // The typed text replaces the old title: "Work" has to give "Work" and not "AlphaWork", and
    // three blanks have to leave a blank name for the rule that keeps "Alpha".
    f.host.type(c.typed);
    f.host.key(c.end);
    f.loop.runPending();
    EXPECT_EQ(f.state->layout().spaces[0].title, c.title) << c.typed;
    EXPECT_EQ(f.state->renaming(), std::nullopt) << c.typed;
    EXPECT_NE(f.host.findText(c.title), nullptr) << c.typed;
  }
}

TEST(SidebarViewPage, TheTitleFieldShowsOnlyOnTheCurrentPage) {
  PageFixture f;
  f.state->setSpaceIndex(1);
  // The request does not say which Space it means, so the current one is meant. The page is
  // Alpha's and Beta is current: it must keep its plain title.
  f.state->setRenaming("space");
  f.loop.runPending();
  EXPECT_TRUE(f.host.findAll([](const ui::Node& n) { return n.asTextField() != nullptr; }).empty());
  EXPECT_NE(f.host.findText("Alpha"), nullptr);
}

TEST(SidebarViewPage, TabsDroppedOnTheHeaderArePinnedInOrderAsOneUndoableStep) {
  PageFixture f;
  const sidebar::ArcLayout before = f.state->layout();
  EXPECT_TRUE(f.dropItems({"t2", "t1", "t3"}, f.header()));
  f.loop.runPending();
  // The dropped tabs follow p1 in the order of the drag, t2, t1, t3, and not in Beta's order t1,
  // t2, t3.
  EXPECT_EQ(f.pinnedIds(0), (std::vector<std::string>{"p1", "t2", "t1", "t3"}));
  EXPECT_EQ(f.state->data().layoutUndo().size(), 1u);
  f.state->undo();
  // Compares the whole layout, so one undo must both take the three tabs out of Alpha and put them
  // back into Beta in their old order.
  EXPECT_EQ(f.state->layout(), before);
}

TEST(SidebarViewPage, ADropOfIdsThatMatchNothingIsTakenAndRecordsNoStep) {
  PageFixture f;
  const sidebar::ArcLayout before = f.state->layout();
  // One unknown id and one address that is merely the start of the tabs' addresses. The drop still
  // answers true; the untouched layout and the empty undo list show that nothing was done with it.
  EXPECT_TRUE(f.dropItems({"gone", "https://example.org/"}, f.header()));
  f.loop.runPending();
  EXPECT_EQ(f.state->layout(), before);
  EXPECT_TRUE(f.state->data().layoutUndo().empty());
}

TEST(SidebarViewPage, TheIconPickerShowsOnTheCurrentPageAndEndsWithAPickOrADismissal) {
  PageFixture f;
  f.iconPickerFor.set(0);
  testsupport::nextFrame(f.loop);
  ASSERT_EQ(f.host.popups().size(), 1u);
  EXPECT_EQ(f.host.popups()[0].kind, ui::Popup::Kind::popover);
  f.host.popups()[0].dismiss();
  testsupport::nextFrame(f.loop);
  // Dismissing must clear the request itself. If it stayed at 0, the page would still be asked to
  // show the picker.
  EXPECT_EQ(f.iconPickerFor(), std::nullopt);
  EXPECT_TRUE(f.host.popups().empty());

  // Picking (here: no icon) sets the icon and ends the request.
  f.state->setSpaceIcon(0, "star.fill");
  f.iconPickerFor.set(0);
  testsupport::nextFrame(f.loop);
  ASSERT_EQ(f.host.popups().size(), 1u);
  ui::TestHost& picker = f.host.popup(0);
  picker.click(picker.frameOfLabel("Remove icon").center());
  testsupport::nextFrame(f.loop);
  EXPECT_EQ(f.state->layout().spaces[0].icon, std::nullopt);
  EXPECT_EQ(f.iconPickerFor(), std::nullopt);
  EXPECT_TRUE(f.host.popups().empty());

  // Not the current page: no picker.
  f.state->setSpaceIndex(1);
  // Names the current Space, but this page was built for index 0, so it has to leave the request
  // alone.
  f.iconPickerFor.set(1);
  testsupport::nextFrame(f.loop);
  EXPECT_TRUE(f.host.popups().empty());
}

TEST(SidebarViewPage, TheThemeEditorShowsWhileTheStateEditsTheThemeAndClosingItEndsThat) {
  PageFixture f;
  f.state->setEditingTheme(true);
  testsupport::nextFrame(f.loop);
  ASSERT_EQ(f.host.popups().size(), 1u);
  EXPECT_EQ(f.host.popups()[0].edge, ui::Edge::trailing);
  // The picker draws white symbols and names: on its own dark panel, not on
  // the light one popovers have by default.
  EXPECT_COLOR_NEAR(f.host.popup(0).render(ui::Color::white()).pixel(12, 40), app::ThemePicker::popoverBackground,
                    "the editor's panel");
  // Closing the popover from its own side must reach the state, or editingTheme() would stay true
  // with no editor on screen.
  f.host.popups()[0].dismiss();
  testsupport::nextFrame(f.loop);
  EXPECT_FALSE(f.state->editingTheme());
  EXPECT_TRUE(f.host.popups().empty());
}

// --- Pictures ------------------------------------------------------------------------

namespace {

// A Space with a bit of everything: pinned tabs, a folder and a split, and
// more tabs for today.
sidebar::Space fullSpace(std::string id, std::string title) {
  sidebar::Space s = space(std::move(id), std::move(title));
  // The Space's id goes in front of the node ids, giving "A-t1" and "B-t1", so two such Spaces can
  // share one state without ids that clash. It is read from s.id because `id` was moved from.
  const std::string p = s.id + "-";
  s.pinned = {tab(p + "docs", "Documentation"),
              folder(p + "f", "Reading list", {tab(p + "r1", "A long article"), tab(p + "r2", "Another one")}),
              split(p + "s", {tab(p + "l", "Left pane"), tab(p + "r", "Right pane")})};
  for (int i = 0; i < 6; ++i) s.today.push_back(tab(p + "t" + std::to_string(i), "Today's tab " + std::to_string(i)));
  return s;
}

}  // namespace

TEST(SidebarViewPictures, LightThemeWithFavoritesPinnedRowsAFolderASplitASelectedAndAHoveredRow) {
  ui::PangoTextEngine text;
  auto state = stateWith({fullSpace("A", "Alpha"), space("B", "Beta")});
  state->data().editLayout([](sidebar::ArcLayout& layout) {
    layout.favoritesByProfile["Default"] = {tab("fav1", "Mail"), tab("fav2", "Calendar"), tab("fav3", "Chat")};
  });
  state->setSelectedTab("A-t1");
  Frame f(std::move(state), {kWidth, kHeight}, &text);
  // Moved before the picture is taken, so that the hovered row's look is in it.
  f.moveTo({128, 330});  // over a row of the list
  const Theme theme = Theme::of(f.state->space());
  // The expected colours below are composed on the light base, so a dark theme here would make
  // each of them meaningless.
  ASSERT_FALSE(theme.dark);
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("SidebarView-light.png"), kUnder).ok());

  const ui::Bitmap image = f.host.render(kUnder);
  const auto at = [&](double x, double y) { return image.pixel(static_cast<int>(x), static_cast<int>(y)); };
  EXPECT_COLOR_NEAR(at(2, 1), viewsupport::composite(theme.top, 0.88, kLightBase), "toolbar's left end");
  EXPECT_COLOR_NEAR(at(128, kHeight - 2), viewsupport::composite(theme.bottom, 0.88, kLightBase),
                    "bottom bar's middle");
  // The favorites show as tiles, unlike the background beside them.
  const auto tiles = f.host.findAll([](const ui::Node& n) { return n.help() == "Mail"; });
  ASSERT_FALSE(tiles.empty());
  const base::Rect grid = tiles.front()->frame();
  // Both samples lie on the same row, where the vertical gradient has the same colour. A
  // difference between them therefore comes from the tile.
  EXPECT_FALSE(viewsupport::near(at(grid.midX(), grid.minY() + 3), at(1, grid.minY() + 3))) << "a favorite tile";
}

TEST(SidebarViewPictures, DarkThemeMidSwipe) {
  ui::PangoTextEngine text;
  auto state = stateWith({fullSpace("A", "Night"), fullSpace("B", "Day")});
  state->data().editLayout([](sidebar::ArcLayout& layout) {
    layout.spaces[0].color = sidebar::RGB{0.12, 0.1, 0.3};
    layout.spaces[0].dark = true;
  });
  // Set before the Frame is built, so its first tree already stands in the middle of the swipe and
  // no animation has to be run.
  state->setSwipeOffset(-110);
  Frame f(std::move(state), {kWidth, kHeight}, &text);
  ASSERT_TRUE(Theme::of(f.state->space()).dark);
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("SidebarView-dark-swipe.png"), ui::Color::black()).ok());
  const ui::Bitmap image = f.host.render(ui::Color::black());
  // The dark Space's gradient on the dark base, washed by the light
  // neighbour's gradient as far as the swipe has come.
  const Theme night = Theme::of(f.state->space());
  const Theme day = Theme::of(f.state->spaceAt(1));
  // The neighbour's opacity grows with the swipe: 110 of 257 points is about 0.43 of the way, and
  // 0.88 times that is about 0.38. It is laid over the dark Space's colour, itself at 0.8 on the
  // dark base, so the order of the two composites matters.
  const double wash = 0.88 * 110 / 257;
  EXPECT_COLOR_NEAR(image.pixel(2, 1),
                    viewsupport::composite(day.top, wash, viewsupport::composite(night.top, 0.8, kDarkBase)),
                    "the top");
  EXPECT_COLOR_NEAR(image.pixel(128, static_cast<int>(kHeight) - 2),
                    viewsupport::composite(day.bottom, wash, viewsupport::composite(night.bottom, 0.8, kDarkBase)),
                    "the bottom");
}

TEST(SidebarViewPictures, AStripOfMoreSpacesThanFitKeepsTheBarsButtonsInTheWindow) {
  ui::PangoTextEngine text;
  std::vector<sidebar::Space> spaces;
  // Thirty Spaces, far more than the strip has room for in 257 points.
  for (int i = 0; i < 30; ++i) spaces.push_back(space("S" + std::to_string(i), "Space " + std::to_string(i)));
  Frame f(stateWith(std::move(spaces)), {kWidth, kHeight}, &text);
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("SidebarView-strip.png"), kUnder).ok());
  if (const ui::Node* plus = f.host.findLabel("New")) {
    EXPECT_LE(plus->frame().maxX(), kWidth);
  }
  const Theme theme = Theme::of(f.state->space());
  const ui::Bitmap image = f.host.render(kUnder);
  // One point in from the left and two up from the bottom. The overfull strip must leave the plain
  // gradient visible here.
  EXPECT_COLOR_NEAR(image.pixel(1, static_cast<int>(kHeight) - 2),
                    viewsupport::composite(theme.bottom, 0.88, kLightBase), "the bar's leading corner");
}

TEST(SidebarViewDeletion, TheDialogAsksAboutTheSpaceByItsName) {
  // The second Space's title is two blanks, which has to count as no title. The quotes in the
  // expected texts are the curly ones, U+201C and U+201D.
  const std::unique_ptr<sidebar::SidebarState> state = viewsupport::stateWith(
      {viewsupport::space("W", "Work"), viewsupport::space("B", "  "), viewsupport::space("P", "Play")});
  EXPECT_EQ(app::SidebarView::deletionTitle(*state, std::string("W")), "Delete \u201cWork\u201d?");
  EXPECT_EQ(app::SidebarView::deletionTitle(*state, std::string("P")), "Delete \u201cPlay\u201d?");
  // Without a title, or once the Space is gone, it is "this Space".
  EXPECT_EQ(app::SidebarView::deletionTitle(*state, std::string("B")), "Delete this Space?");
  EXPECT_EQ(app::SidebarView::deletionTitle(*state, std::string("gone")), "Delete this Space?");
  // No id at all gives the same general wording as an id that is not found, so the title can be
  // asked for when no deletion is pending.
  EXPECT_EQ(app::SidebarView::deletionTitle(*state, std::nullopt), "Delete this Space?");
}
