// The Library's archive: newest first under day headers, the search, the
// row texts, the preview and restoring from it or by a double click.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Library/ArchiveList.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace {

using app::ArchiveList;
using base::Date;
using sidebar::Closed;
using sidebar::Node;

// Thursday 5 March 2026, 15:00 in New York.
const Date now = Date::fromUnix(1772740800);
constexpr double kDay = 86400;

// Takes its strings by value so that they can be moved into the node. An absent url means a tab
// without an address, which differs from an empty one.
Node tab(std::string id, std::string title, std::optional<std::string> url) {
  return Node{.id = std::move(id), .kind = Node::Kind::tab, .title = std::move(title), .url = std::move(url)};
}

// A missing closing date is allowed. The space index names the space the tab was closed in, and
// restoring goes by it.
Closed entry(Node node, std::optional<Date> closedAt, int space = 0) {
  return Closed{.tab = std::move(node), .spaceIndex = space, .todayBefore = std::nullopt, .closedAt = closedAt};
}

TEST(ArchiveList, RowTextsFollowTitleAddressAndHost) {
  struct Case {
    Node tab;
    std::string title;
    std::string detail;
  };
  // An empty title falls back to the address, then to "Tab". The detail line is host, port and
  // path without scheme, query or fragment, and percent escapes stay as written. It is empty when
  // no host can be read, as for about:blank, a bare word or a host with a space in it.
  const Case cases[] = {
      {tab("a", "Docs", "https://www.example.com/guide/start?x=1#top"), "Docs", "example.com/guide/start"},
      {tab("b", "", "https://example.com"), "https://example.com", "example.com"},
      {tab("c", "", std::nullopt), "Tab", ""},
      {tab("d", "Mid", "https://shop.www.example.com/a%20b"), "Mid", "shop.example.com/a%20b"},
      {tab("e", "Blank", "about:blank"), "Blank", ""},
      {tab("f", "Word", "bare-word"), "Word", ""},
      {tab("g", "Spaced", "https://exa mple.com/"), "Spaced", ""},
      {tab("h", "Port", "http://localhost:8080/app"), "Port", "localhost:8080/app"},
      {tab("i", "Served", "http://127.0.0.1:8000/p1.html"), "Served", "127.0.0.1:8000/p1.html"},
      {tab("j", "Six", "http://[::1]:8000/"), "Six", "[::1]:8000/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveList::rowTitle(c.tab), c.title) << c.tab.id;
    EXPECT_EQ(ArchiveList::rowDetail(c.tab), c.detail) << c.tab.id;
  }
}

TEST(ArchiveList, TheFilterFindsTitlesAndAddressesWhateverTheirCaseNewestFirst) {
  // The entries share one date, so the expected order comes from position alone: the last one in
  // the archive is the newest. Each id equals its index, which makes the expected lists easy to
  // check.
  const std::vector<Closed> archive{
      entry(tab("0", "Rust Book", "https://doc.rust-lang.org/book/"), now),
      entry(tab("1", "Weather", "https://WEATHER.example.com/Berlin"), now),
      entry(tab("2", "Ärger im Büro", std::nullopt), now),
      entry(tab("3", "", "https://news.example.com/"), now),
      entry(tab("4", "Tab", std::nullopt), now),
      entry(tab("5", "\u212Aelvin and İstanbul", std::nullopt), now),
      entry(tab("6", "A title longer than one block, then GARDEN", "https://x.example:8080/"), now),
  };
  struct Case {
    std::string query;
    std::vector<std::size_t> indices;
  };
  const Case cases[] = {
      {"", {6, 5, 4, 3, 2, 1, 0}},
      {"rust", {0}},
      {"RUST BOOK", {0}},
      {"berlin", {1}},           // only in the address, upper case there
      {"example.com", {3, 1}},
      {"ärger", {2}},
      {"ÄRGER", {2}},
      {"arger", {}},             // no folding of diacritics
      {"tab", {4}},              // the stored title, not the row's fallback
      {" book", {0}},            // spaces count
      {"book ", {}},
      {"nothing", {}},
      {"kelvin", {5}},           // the Kelvin sign lower-cases to "k"
      {"and i", {5}},            // and "İ" to "i" with a combining dot
      {"and i\u0307stan", {5}},
      {"garden", {6}},           // at the end of a text longer than 16 bytes
      {"then garden", {6}},
      {":8080", {6}},
  };
  // The results are positions in the archive that was passed in, not positions in the filtered
  // list.
  for (const Case& c : cases) EXPECT_EQ(ArchiveList::filtered(archive, c.query), c.indices) << c.query;
}

// The middle of the first text field.
base::Point searchField(ui::TestHost& view) {
  // Collects by node kind, since the search field is found without relying on a label.
  const auto fields = view.findAll([](const ui::Node& node) { return node.kind() == "textfield"; });
  EXPECT_FALSE(fields.empty());
  // A failed EXPECT does not end the function, so the empty case needs its own answer before
  // front() is called.
  return fields.empty() ? base::Point{} : fields.front()->frame().center();
}

// Holds what a shown archive list needs: the state with two spaces, a loop that supplies the
// clock, and records of activated tabs and close requests. A test fills the archive if it needs
// entries, calls show, sends input and turns the loop before looking at the result.
class ArchiveListView : public ::testing::Test {
 protected:
  ArchiveListView() {
    state = viewsupport::stateWith({viewsupport::space("S1", "Work"), viewsupport::space("S2", "Play")});
    state->onActivate = [this](const Node& node) { activated.push_back(node.id); };
    // Selects the second space while the dated entries belong to the first, so a restore has to
    // switch spaces to pass.
    state->selectSpaceAt(1);
  }

  void fill() {
    // Stored oldest first, the reverse of how the list shows them. Seen from now, the dated ones
    // fall on Monday 2 March, on yesterday, and at 14:50 today. The entry without a date stands at
    // the front.
    state->data().setArchive({
        entry(tab("old", "", std::nullopt), std::nullopt),
        entry(tab("mon", "Monday notes", "https://notes.example.com/monday"), now.plus(-3 * kDay), 0),
        entry(tab("yday", "Yesterday's news", "https://www.news.example.com/today"), now.plus(-kDay), 0),
        entry(tab("now", "Fresh page", "https://fresh.example.com/"), now.plus(-600), 0),
    });
  }

  // The returned reference is good until the next call, which replaces the host.
  ui::TestHost& show(ui::TextEngine* text = nullptr) {
    // The view gets a plain pointer to the state and a callback into this fixture, so both must
    // outlive the host.
    ui::View view = ui::View(ArchiveList{state.get(), [this] { ++closes; }})
                        .environment<app::ClockKey>(&clock)
                        .environment<app::DayCalendarKey>({.timeZone = "America/New_York", .locale = "en_US"})
                        .foreground(ui::Color::white())
                        .colorScheme(ui::ColorScheme::dark);
    host = std::make_unique<ui::TestHost>(controller.around(view), base::Size{900, 600},
                                          ui::TestHost::Options{.text = text, .loop = &loop});
    return *host;
  }

  // Starts the loop's clock at the fixed time, so day headers do not depend on when or in which
  // time zone the test runs.
  base::ManualRunLoop loop{now};
  actionsupport::RecordingController controller;
  // Refers into the loop, so it must be declared after it.
  const base::Clock& clock = loop.clock();
  std::unique_ptr<sidebar::SidebarState> state;
  std::vector<std::string> activated;
  int closes = 0;
  // Declared last and so destroyed first, while the state, clock and loop its view uses still
  // exist.
  std::unique_ptr<ui::TestHost> host;
};

TEST_F(ArchiveListView, AnEmptyArchiveSaysWhereClosedTabsGo) {
  ui::TestHost& view = show();
  EXPECT_TRUE(view.findText(std::string(ArchiveList::emptyArchiveText)));
  EXPECT_TRUE(view.findSymbol("archivebox"));
  // With nothing selected, the preview side shows its placeholder next to the empty list.
  EXPECT_TRUE(view.findText(std::string(ArchiveList::placeholderText)));
}

TEST_F(ArchiveListView, EntriesStandNewestFirstUnderTheirDaysAndAQueryThatMatchesNothingSaysSo) {
  fill();
  ui::TestHost& view = show();
  // The order is read from the vertical positions of headers and titles, from top to bottom: each
  // header must stand above its own entries and below the previous day's.
  const double today = view.frameOfText("Today").minY();
  const double fresh = view.frameOfText("Fresh page").minY();
  const double yesterday = view.frameOfText("Yesterday").minY();
  const double monday = view.frameOfText("Monday, Mar 2").minY();
  const double earlier = view.frameOfText("Earlier").minY();
  EXPECT_LT(today, fresh);
  EXPECT_LT(fresh, yesterday);
  EXPECT_LT(yesterday, view.frameOfText("Yesterday's news").minY());
  EXPECT_LT(view.frameOfText("Yesterday's news").minY(), monday);
  EXPECT_LT(monday, earlier);
  // Every "www." goes; the path stays.
  EXPECT_TRUE(view.findText("news.example.com/today"));
  // An entry without a title or address.
  EXPECT_LT(earlier, view.frameOfText("Tab").minY());

  view.click(searchField(view));
  view.type("zzz");
  // The typed query reaches the list only after the loop has turned.
  loop.runPending();
  EXPECT_TRUE(view.findText(std::string(ArchiveList::noMatchText)));
  EXPECT_FALSE(view.findText("Fresh page"));
}

TEST_F(ArchiveListView, ThePreviewShowsTheEntryAndRestoresItAndClosesTheLibrary) {
  fill();
  ui::TestHost& view = show();
  // A single click selects the row and fills the preview without restoring anything.
  view.click(view.frameOfText("Yesterday's news").center());
  loop.runPending();
  EXPECT_TRUE(view.findText("https://www.news.example.com/today"));
  EXPECT_TRUE(view.findText("Archived yesterday"));

  view.click(view.frameOfText(std::string(ArchiveList::restoreTitle)).center());
  loop.runPending();
  EXPECT_EQ(activated, std::vector<std::string>{"yday"});
  EXPECT_EQ(closes, 1);
  // The entry moves rather than being copied: the archive shrinks from four to three and the tab
  // heads the first space's Today list.
  EXPECT_EQ(state->archive().size(), 3U);
  EXPECT_EQ(state->spaceIndex(), 0);
  // Stops here if the list is empty, because front() on an empty list is undefined.
  ASSERT_FALSE(state->space()->today.empty());
  EXPECT_EQ(state->space()->today.front().id, "yday");
  // The selected entry has left the archive, so the preview must fall back to the placeholder.
  EXPECT_TRUE(view.findText(std::string(ArchiveList::placeholderText)));
}

TEST_F(ArchiveListView, ADoubleClickRestoresThatRowWhateverWasSelected) {
  fill();
  ui::TestHost& view = show();
  // Selects another row first. Restoring the selection instead of the row under the pointer would
  // activate "now" rather than "mon".
  view.click(view.frameOfText("Fresh page").center());
  view.doubleClick(view.frameOfText("Monday notes").center());
  loop.runPending();
  EXPECT_EQ(activated, std::vector<std::string>{"mon"});
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(state->archive().size(), 3U);
}

TEST_F(ArchiveListView, AnEntryWithoutADateOrAddressPreviewsWithoutThoseLines) {
  fill();
  ui::TestHost& view = show();
  view.click(view.frameOfText("Tab").center());
  loop.runPending();
  EXPECT_TRUE(view.findText(std::string(ArchiveList::restoreTitle)));
  const std::string tree = view.dump();
  // "Tab" is the row's fallback; the preview's title is the stored, empty one.
  EXPECT_EQ(tree.find("\"Tab\""), tree.rfind("\"Tab\""));
  // Searches with the trailing blank of "Archived yesterday", the form in which a dated entry
  // would show its line.
  EXPECT_EQ(tree.find("\"Archived "), std::string::npos);
}

TEST_F(ArchiveListView, EmptyingTheArchiveElsewhereTurnsThePreviewIntoThePlaceholder) {
  fill();
  ui::TestHost& view = show();
  view.click(view.frameOfText("Fresh page").center());
  loop.runPending();
  ASSERT_TRUE(view.findText(std::string(ArchiveList::restoreTitle)));
  // Changes the state directly, as another part of the program would, so the view has to notice it
  // without any input of its own.
  state->data().setArchive({});
  loop.runPending();
  EXPECT_TRUE(view.findText(std::string(ArchiveList::placeholderText)));
  EXPECT_TRUE(view.findText(std::string(ArchiveList::emptyArchiveText)));
}

// Draws the list with a real text engine and writes a picture for looking at. The test itself only
// requires that writing succeeds.
TEST_F(ArchiveListView, LooksRight) {
  fill();
  ui::PangoTextEngine text;
  ui::TestHost& view = show(&text);
  view.click(view.frameOfText("Yesterday's news").center());
  loop.runPending();
  ASSERT_TRUE(view.writePng(viewsupport::pngPath("library-archive.png"), ui::Color::rgb255(30, 32, 40)).ok());
}

}  // namespace
