// The command bar's view on a test host: its rows, the keys and the pointer,
// what a chosen row does to the sidebar, the heights it reports, and odd
// text in its field and rows.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Base/Text.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/CommandBar/CommandBarLook.hpp"
#include "Quorvel/CommandBar/CommandBarModel.hpp"
#include "Quorvel/CommandBar/CommandBarView.hpp"
#include "Quorvel/CommandBar/CommandRows.hpp"
#include "Quorvel/CommandBar/ResultRow.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "UI/TextFieldNode.hpp"

using app::CommandBarModel;
using app::CommandBarView;
using app::CommandRows;
using app::ResultRow;
using sidebar::Node;
using sidebar::NodeList;
using ui::Key;

namespace {

Node tab(std::string id, std::string title, std::string url) {
  return Node{.id = std::move(id), .title = std::move(title), .url = std::move(url)};
}

// Three Spaces: "Home" (current) and "Work" of the default profile, "Web" of
// Safari's. Typing "gar" gives four rows: Garden (a title that begins with
// the text), the web search, Garage sale (in Work), Sugar (contains it).
std::unique_ptr<sidebar::SidebarState> sampleState() {
  sidebar::Space home = viewsupport::space("H", "Home");
  home.pinned = {tab("mail", "Mail", "https://mail.example/")};
  home.today = {tab("garden", "Garden", "https://garden.example/"), tab("sugar", "Sugar", "https://sugar.example/"),
                tab("notes", "Notes", "https://notes.example/")};
  sidebar::Space work = viewsupport::space("W", "Work");
  work.today = {tab("garage", "Garage sale", "https://garage.example/")};
  sidebar::Space web = viewsupport::space("S", "Web", "Safari");
  web.today = {tab("safari-page", "Reading", "https://reading.example/")};
  return viewsupport::stateWith({home, work, web});
}

// The favicons of the tests: none, and no disk.
app::FaviconCache& noFavicons() {
  static app::FaviconCache cache("/nonexistent", [](const std::filesystem::path&) { return nullptr; });
  return cache;
}

// The first accessibility label at or under `node`.
std::string labelIn(const ui::Node& node) {
  if (!node.accessibilityLabel().empty()) return node.accessibilityLabel();
  for (const auto& child : node.children()) {
    if (std::string label = labelIn(*child); !label.empty()) return label;
  }
  return {};
}

// Keeps each line the text engine is asked to draw.
struct RecordingText final : ui::TextEngine {
  ui::FixedTextEngine fixed;
  std::vector<std::u32string> drawn;
  ui::TextMetrics measure(const ui::TextRequest& request) override { return fixed.measure(request); }
  void draw(cairo_t* cr, const ui::TextRequest& request, base::Point origin) override {
    for (const std::u32string& line : fixed.lines(request)) drawn.push_back(line);
    fixed.draw(cr, request, origin);
  }
};

struct Fixture {
  explicit Fixture(std::unique_ptr<sidebar::SidebarState> given = sampleState(), ui::TextEngine* text = nullptr)
      : state(std::move(given)) {
    state->onActivate = [this](const Node& node) { activated.push_back(node); };
    state->onGo = [this](const std::string& key, const std::string& url) { went.push_back(key + " " + url); };
    CommandBarView view{
        .model = &model,
        .state = state.get(),
        .rows = &rows,
        .onHeight = [this](double h) { heights.push_back(h); },
    };
    // The controller's part: a row runs on the state, and both close the bar.
    const app::CommandBarActions actions{
        .run =
            [this](sidebar::SidebarState& s, const sidebar::CommandResult& result, app::CommandBarTarget target) {
              s.run(result, target == app::CommandBarTarget::currentTab ? sidebar::SidebarState::OpenIn::currentTab
                                                                        : sidebar::SidebarState::OpenIn::newTab);
              ++done;
            },
        .dismiss = [this](sidebar::SidebarState&) { ++done; },
    };
    host = std::make_unique<ui::TestHost>(
        controller.around(ui::View(view)
                              .environment<app::CommandBarActionsKey>(actions)
                              .environment<app::FaviconCacheKey>(&noFavicons())
                              .frame({.maxWidth = 10000, .maxHeight = 10000, .alignment = ui::Alignment::top()})),
        base::Size{670, 520}, ui::TestHost::Options{.text = text, .loop = &loop});
    open();
  }

  // What the bar does when it is shown: counts the opening, makes the
  // rows' summary and lets the view take the focus and tell its height.
  void open() {
    model.countOpening();
    rows.open(*state);
    settle();
  }
  // Builds, then runs what the build started (the focus, the height
  // report) and builds again, as the application's loop would in a turn or two.
  void settle() {
    for (int turn = 0; turn < 3; ++turn) {
      host->root();
      loop.runPending();
      loop.advance(0);
    }
    host->root();
  }
  void type(std::string_view text) {
    host->type(text);
    settle();
  }
  bool key(Key key) {
    const bool taken = host->key(key);
    settle();
    return taken;
  }
  // The rows, in order, and their titles.
  std::vector<const ui::Node*> rowNodes() {
    return host->findAll([](const ui::Node& n) {
      const std::string& id = n.explicitId();
      return id.starts_with("tab:") || id.starts_with("url:") || id.starts_with("search:");
    });
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const ui::Node* row : rowNodes()) out.push_back(labelIn(*row));
    return out;
  }
  base::Rect rowFrame(std::size_t position) { return rowNodes().at(position)->frame(); }

  base::ManualRunLoop loop;
  actionsupport::RecordingController controller;
  std::unique_ptr<sidebar::SidebarState> state;
  CommandBarModel model;
  CommandRows rows;
  std::unique_ptr<ui::TestHost> host;
  NodeList activated;
  std::vector<std::string> went;
  std::vector<double> heights;
  int done = 0;
};

const std::string searchGar = "Search Google for \u201Cgar\u201D";

}  // namespace

TEST(CommandBarView, AnEmptyFieldListsTheCurrentSpacesTodayTabsAndReturnRunsTheFirst) {
  Fixture f;
  EXPECT_EQ(f.titles(), (std::vector<std::string>{"Garden", "Sugar", "Notes"}));
  const auto fields = f.host->findAll([](const ui::Node& n) { return n.asTextField() != nullptr; });
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields.front()->asTextField()->config().placeholder, CommandBarView::placeholder);
  EXPECT_EQ(f.host->host().focusedField().empty(), false);  // the field took the focus on opening
  f.key(Key::returnKey);
  ASSERT_EQ(f.activated.size(), 1u);
  EXPECT_EQ(f.activated.front().id, "garden");
  EXPECT_EQ(f.done, 1);
}

TEST(CommandBarView, TypingNarrowsTheRowsAndLabelsTabsOfOtherSpaces) {
  Fixture f;
  f.type("gar");
  EXPECT_EQ(f.titles(), (std::vector<std::string>{"Garden", searchGar, "Garage sale", "Sugar"}));
  // A tab of the current Space offers to switch to it; one of another Space
  // names that Space.
  EXPECT_NE(f.host->findText("Work"), nullptr);
  EXPECT_EQ(f.host->findAll([](const ui::Node& n) { return n.text() == ResultRow::switchLabel; }).size(), 2u);
}

TEST(CommandBarView, ArrowsWrapAndTypingReturnsTheHighlightToTheFirstRow) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int highlighted;
  };
  const Case cases[] = {
      {"down once", {Key::down}, 1},
      {"down from the last row", {Key::down, Key::down, Key::down, Key::down}, 0},
      {"up from the first row", {Key::up}, 3},
      {"down then up", {Key::down, Key::down, Key::up}, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.type("gar");
    for (Key key : c.keys) EXPECT_TRUE(f.key(key)) << c.name;
    EXPECT_EQ(f.model.selected(), c.highlighted) << c.name;
  }
  Fixture f;
  f.type("gar");
  f.key(Key::down);
  f.key(Key::down);
  EXPECT_EQ(f.model.selected(), 2);
  f.type("d");
  EXPECT_EQ(f.model.selected(), 0);
}

TEST(CommandBarView, ReturnCarriesOutTheHighlightedRowOfEachKind) {
  struct Case {
    const char* name;
    std::string typed;
    int downs;
    std::string activatedURL;
    int spaceAfter;
  };
  const Case cases[] = {
      {"a tab of the current Space", "gar", 0, "https://garden.example/", 0},
      {"a tab of another Space switches to it", "gar", 2, "https://garage.example/", 1},
      {"an address opens in a new tab", "example.com/x", 0, "https://example.com/x", 0},
      {"a web search opens in a new tab", "zzz  qq", 0, "https://www.google.com/search?q=zzz%20%20qq", 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.type(c.typed);
    for (int i = 0; i < c.downs; ++i) f.key(Key::down);
    f.key(Key::returnKey);
    ASSERT_EQ(f.activated.size(), 1u) << c.name;
    EXPECT_EQ(f.activated.front().url, c.activatedURL) << c.name;
    EXPECT_EQ(f.state->spaceIndex(), c.spaceAfter) << c.name;
    EXPECT_EQ(f.done, 1) << c.name;
  }
}

TEST(CommandBarView, ReturnWithTheHighlightOnNoRowDoesNothingAndKeepsTheBarOpen) {
  Fixture f;
  f.type("gar");
  f.model.setSelected(7);
  f.settle();
  f.key(Key::returnKey);
  EXPECT_TRUE(f.activated.empty());
  EXPECT_EQ(f.done, 0);
}

TEST(CommandBarView, EscapeClosesTheBar) {
  Fixture f;
  f.type("gar");
  EXPECT_TRUE(f.key(Key::escape));
  EXPECT_EQ(f.done, 1);
  EXPECT_TRUE(f.activated.empty());
}

TEST(CommandBarView, ThePointerHighlightsARowAndAClickRunsIt) {
  Fixture f;
  f.type("gar");
  f.host->moveTo(f.rowFrame(2).center());
  f.settle();
  EXPECT_EQ(f.model.selected(), 2);
  // Leaving a row changes nothing.
  f.host->leaveWindow();
  f.settle();
  EXPECT_EQ(f.model.selected(), 2);
  f.host->click(f.rowFrame(3).center());
  f.settle();
  ASSERT_EQ(f.activated.size(), 1u);
  EXPECT_EQ(f.activated.front().id, "sugar");
  EXPECT_EQ(f.done, 1);
}

TEST(CommandBarView, MovingTheHighlightNeverSearchesAgain) {
  Fixture f;
  f.type("gar");
  const int searches = f.rows.searches();
  const std::uint64_t builds = f.host->host().builds();
  f.key(Key::down);
  f.key(Key::up);
  f.host->moveTo(f.rowFrame(3).center());
  f.settle();
  f.host->moveTo(f.rowFrame(1).center());
  f.settle();
  EXPECT_GT(f.host->host().builds(), builds);  // the highlight was redrawn
  EXPECT_EQ(f.rows.searches(), searches);
  // A change of the layout while the bar is open searches again.
  f.state->setSpaceIndex(1);
  f.settle();
  EXPECT_EQ(f.rows.searches(), searches + 1);
}

TEST(CommandBarView, ReportsItsHeightOnEveryOpeningAndWhenTheNumberOfRowsChanges) {
  Fixture f;
  EXPECT_EQ(f.heights, (std::vector<double>{62 + 46 * 3 + 15}));  // three Today tabs
  f.heights.clear();
  f.type("gar");
  EXPECT_EQ(f.heights, (std::vector<double>{62 + 46 * 4 + 15}));
  f.heights.clear();
  f.type("d");  // "gard": Garden and the search
  f.type("e");  // "garde": the same two rows, with another search: no report
  f.type("n");
  EXPECT_EQ(f.heights, (std::vector<double>{62 + 46 * 2 + 15}));
  f.heights.clear();
  f.open();  // the same number of rows as before
  EXPECT_EQ(f.heights, (std::vector<double>{62 + 46 * 2 + 15}));
}

TEST(CommandBarView, TheHeightOfTheFieldAloneAndOfThreeRows) {
  EXPECT_EQ(CommandBarView::height(0), 62);
  EXPECT_EQ(CommandBarView::height(3), 215);
  sidebar::Space empty = viewsupport::space("E", "Empty");
  Fixture f(viewsupport::stateWith({empty}));
  EXPECT_EQ(f.titles(), std::vector<std::string>{});
  EXPECT_EQ(f.heights, std::vector<double>{62});
  // No rows: the arrows and Return change nothing.
  EXPECT_TRUE(f.key(Key::down));
  EXPECT_EQ(f.model.selected(), 0);
  f.key(Key::returnKey);
  EXPECT_EQ(f.done, 0);
}

TEST(CommandBarView, BrowserPagesAreAddressesExceptInASafariSpace) {
  for (int space : {0, 2}) {
    Fixture f;
    f.state->setSpaceIndex(space);
    f.settle();
    f.type("chrome://settings");
    const std::vector<std::string> titles = f.titles();
    const bool offered = !titles.empty() && titles.front() == "chrome://settings";
    EXPECT_EQ(offered, space == 0) << "Space " << space;
  }
}

TEST(CommandBarView, OddTextInTheFieldAndInTitlesIsDrawnAsOnePlainLineCutAtTheTail) {
  const std::string pasted(100000, 'q');
  struct Case {
    const char* name;
    std::string title;  // of the one tab of the Space
    std::string typed;  // pasted into the field; empty: nothing
    std::string row;    // the first row's title as drawn, before any cut
  };
  const Case cases[] = {
      {"markup in a title", "<b>bold</b> &amp; <i>more", "", "<b>bold</b> &amp; <i>more"},
      {"a line break and a control character in a title", "one\ntwo\x01three", "", "one\ntwo\x01three"},
      {"right-to-left text in a title", "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 abc",
       "", "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 abc"},
      {"right-to-left text typed", "Page", "\u05E9\u05DC\u05D5\u05DD", "Search Google for \u201C\u05E9\u05DC\u05D5\u05DD\u201D"},
      // The field takes a tab as a space and drops other control characters.
      {"control characters typed", "Page", "a\tb\x01" "c", "Search Google for \u201Ca bc\u201D"},
  };
  for (const Case& c : cases) {
    sidebar::Space home = viewsupport::space("H", "Home");
    home.today = {tab("t", c.title, "https://t.example/")};
    RecordingText text;
    Fixture f(viewsupport::stateWith({home}), &text);
    if (!c.typed.empty()) {
      f.host->host().insertText(c.typed);
      f.settle();
    }
    ASSERT_FALSE(f.titles().empty()) << c.name;
    EXPECT_EQ(f.titles().front(), c.row) << c.name;
    text.drawn.clear();
    f.host->render();
    // Every text of the bar is drawn on one line, within the bar.
    for (const ui::Node* node : f.host->findAll([](const ui::Node& n) { return n.kind() == "text"; })) {
      EXPECT_LE(node->frame().height(), ui::FixedTextEngine::lineHeight(ui::Font::system(17))) << c.name;
      EXPECT_LE(node->frame().maxX(), 670) << c.name;
    }
    for (const std::u32string& line : text.drawn) EXPECT_EQ(line.find(U'\n'), std::u32string::npos) << c.name;
  }

  // A paste of 100,000 characters: one search row, its title drawn cut on
  // one line (the field itself scrolls).
  RecordingText text;
  Fixture f(sampleState(), &text);
  f.host->host().insertText(pasted);
  f.settle();
  EXPECT_EQ(f.model.text().size(), pasted.size());
  ASSERT_EQ(f.titles().size(), 1u);
  text.drawn.clear();
  f.host->render();
  std::vector<std::u32string> search;
  for (const std::u32string& line : text.drawn) {
    if (line.starts_with(U"Search Google")) search.push_back(line);
  }
  ASSERT_EQ(search.size(), 1u);
  EXPECT_EQ(search.front().back(), U'\u2026');
  EXPECT_LT(search.front().size(), 200u);
}

TEST(CommandBarView, AnAddressRowNeverHandsOnAnOptionOrAnUnexpectedScheme) {
  // Whatever is typed, the address a row opens is an http or https address,
  // or (outside Safari's Spaces) a browser page; never text that begins with
  // "-", and never another scheme.
  const std::vector<std::string> typed = {
      "-foo.example", "--incognito", "javascript:alert(1)", "data:text/html,<b>x</b>", "file:///etc/passwd",
      "vbscript:x", " -x.example/path", "edge://settings", "HTTP://Example.com", "ftp://example.com",
      "mailto:a@b.example", "about:blank",
  };
  for (int space : {0, 2}) {
    for (const std::string& text : typed) {
      Fixture f;
      f.state->setSpaceIndex(space);
      f.settle();
      f.host->host().insertText(text);
      f.settle();
      f.key(Key::returnKey);
      for (const Node& node : f.activated) {
        ASSERT_TRUE(node.url.has_value()) << text;
        const std::string& url = *node.url;
        EXPECT_FALSE(url.starts_with("-")) << text;
        const std::string scheme = base::lowercased(url.substr(0, url.find(':')));
        const bool web = scheme == "http" || scheme == "https";
        const bool page = scheme == "chrome" || scheme == "chrome-extension" || scheme == "about" ||
                          scheme == "view-source" || scheme == "file";
        EXPECT_TRUE(web || (page && space == 0)) << text << " opened " << url;
      }
    }
  }
}

TEST(CommandBarView, PaintsTheBarWithItsRowsOverAThemedPage) {
  ui::PangoTextEngine text;
  sidebar::Space home = viewsupport::space("H", "Home");
  home.color = sidebar::RGB{0.35, 0.55, 0.9};
  home.today = {tab("garden", "Garden planner \u2013 spring beds", "https://garden.example/"),
                tab("sugar", "Sugar snap peas: sowing guide", "https://sugar.example/")};
  sidebar::Space work = viewsupport::space("W", "Work");
  work.today = {tab("garage", "Garage sale listings", "https://garage.example/")};
  const app::Theme theme = app::Theme::of(&home);
  base::ManualRunLoop loop;
  std::unique_ptr<sidebar::SidebarState> state = viewsupport::stateWith({home, work});
  CommandBarModel model;
  CommandRows rows;
  model.setText("gar");
  model.setSelected(1);
  model.countOpening();
  const double pageHeight = 700;
  ui::View page = ui::ZStack(ui::Alignment::top(), {
      ui::LinearGradient::evenly({theme.top, theme.bottom}),
      ui::View(CommandBarView{.model = &model, .state = state.get(), .rows = &rows})
          .environment<app::FaviconCacheKey>(&noFavicons())
          .padding(ui::Edges::top, 0.18 * pageHeight)
          .padding(ui::Edges::horizontal, 20),
  });
  actionsupport::RecordingController controller;
  ui::TestHost host(controller.around(page), {900, pageHeight}, {.text = &text, .loop = &loop});
  host.root();
  loop.runPending();
  loop.advance(0);
  EXPECT_NE(host.findText("Work"), nullptr);
  ASSERT_TRUE(host.writePng(viewsupport::pngPath("CommandBar.png")).ok());
}

// Every text of the bar reads at 4.5:1 on what it is drawn on, over the
// darkest and the lightest page; the highlighted row no longer puts white on
// a light grey.
TEST(CommandBarLook, EveryTextReadsAtFourAndAHalfToOneOverAnyPage) {
  for (const ui::Color& backdrop : app::commandbar::backdrops()) {
    EXPECT_EQ(backdrop.alpha, 1);
    for (const ui::TextOnSurfaces& text : app::commandbar::textsOnSurfaces()) {
      EXPECT_GE(ui::contrastOver(text, backdrop), ui::minimumTextContrast) << text.what;
    }
  }
  EXPECT_LT(ui::contrastRatio(ui::Color::white(), ui::Color::rgb255(146, 151, 173)), ui::minimumTextContrast)
      << "the old highlight";
}
