#include "SidebarCore/CommandSearch.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "Base/Defaults.hpp"
#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "ModelSupport.hpp"
#include "Support/TempFolder.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

TEST(CommandSearchFlat, TakesTabsInPreOrderThroughFoldersAndSplits) {
  std::vector<Node> nodes = {
      folder("A", {tab("1"), folder("B", {tab("2")})}),
      split("S", {tab("3"), tab("4")}),
      tab("5"),
  };
  EXPECT_EQ(ids(CommandSearch::flat(nodes)), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(CommandSearchFlat, ReturnsWholeNodesNotJustIds) {
  std::vector<Node> nodes = {folder("A", {tab("1", "https://a.example/", "A page")})};
  auto tabs = CommandSearch::flat(nodes);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0], tab("1", "https://a.example/", "A page"));
}

TEST(CommandSearchFlat, AnEmptyFolderGivesNothingAndATabWithChildrenGivesOnlyItself) {
  Node odd = tab("t");
  odd.children = {tab("inner")};
  std::vector<Node> nodes = {folder("empty"), odd, split("S", {})};
  auto tabs = CommandSearch::flat(nodes);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0], odd);  // its children come along inside it, not beside it
  EXPECT_TRUE(CommandSearch::flat({}).empty());
}

// --- Ranking ---

// Favorites, a Space "Home" and the current Space "Work":
//
//   favorites  fav-mail "Mail" mail.example.com/inbox, fav-docs "Docs" docs.example.com
//   Home       pinned: home-garden "Garden"
//              today:  folder[home-notes "My garden notes"],
//                      split[home-sugar "Sugar", home-weather "Weather" www.gardenweather.example]
//   Work       pinned: work-docs "Docs" (the favorite's address)
//              today:  work-plan "Garden plans", work-note1 and work-note2 "Note" (no address),
//                      work-mail "Inbox" (the favorite's address)
class CommandSearchResults : public ::testing::Test {
 protected:
  CommandSearchResults() {
    favorites = {tab("fav-mail", "https://mail.example.com/inbox", "Mail"),
                 tab("fav-docs", "https://docs.example.com/", "Docs")};
    Space home = space("Home", {tab("home-garden", "https://garden.example.org/", "Garden")},
                       {folder("F", {tab("home-notes", "https://notes.example.org/", "My garden notes")}),
                        split("S", {tab("home-sugar", "https://sugar.example.org/", "Sugar"),
                                    tab("home-weather", "https://www.gardenweather.example/", "Weather")})});
    Space work = space("Work", {tab("work-docs", "https://docs.example.com/", "Docs")},
                       {tab("work-plan", "https://plans.example.com/", "Garden plans"), tab("work-note1", {}, "Note"),
                        tab("work-note2", {}, "Note"), tab("work-mail", "https://mail.example.com/inbox", "Inbox")});
    layout.spaces = {home, work};
  }

  std::vector<CommandResult> rows(std::string_view text, int spaceIndex = 1, std::size_t limit = 8) const {
    return CommandSearch::results(text, layout, favorites, spaceIndex, limit, CommandSearch::BrowserPages::on,
                                  preferences);
  }

  ArcLayout layout;
  std::vector<Node> favorites;
  CommandSearch::Preferences preferences = [](std::string_view) { return std::nullopt; };
};

// A row as short text: "tab:<id>" with " @<Space>" for a label, "url:<address>", or "search".
std::string brief(const CommandResult& row) {
  if (const auto* tab = row.kind.asTab()) return "tab:" + tab->nodeID + (tab->space ? " @" + *tab->space : "");
  if (row.kind.isUrl()) return "url:" + row.url;
  return "search";
}

std::vector<std::string> briefs(const std::vector<CommandResult>& rows) {
  std::vector<std::string> result;
  for (const auto& row : rows) result.push_back(brief(row));
  return result;
}

TEST_F(CommandSearchResults, QueriesGiveTheRankedRows) {
  struct Case {
    std::string text;
    int spaceIndex;
    std::size_t limit;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      // A title beginning (0) before a word (1), a host after "www." (2) and
      // a title containing the text (3); the best is a score-0 tab, so it
      // stands before the search row. The current Space wins the tie of the
      // two "Garden" titles.
      {"gar", 1, 8,
       {"tab:work-plan", "search", "tab:home-garden @Home", "tab:home-notes @Home", "tab:home-weather @Home",
        "tab:home-sugar @Home"}},
      {"  GARDEN\n", 1, 8,
       {"tab:work-plan", "search", "tab:home-garden @Home", "tab:home-notes @Home", "tab:home-weather @Home"}},
      // Seen from Home, the labels move to Work's tabs.
      {"gar", 0, 8,
       {"tab:home-garden", "search", "tab:work-plan @Work", "tab:home-notes", "tab:home-weather", "tab:home-sugar"}},
      // No score-0 tab: the search row comes first.
      {"notes", 1, 8, {"search", "tab:home-notes @Home"}},
      {"weather.e", 1, 8, {"search", "tab:home-weather @Home"}},
      // The favorite and the current Space's pinned tab share an address and
      // a score: the pinned tab stays.
      {"docs", 1, 8, {"tab:work-docs", "search"}},
      // Without a current Space the favorite is first and stays.
      {"docs", -1, 8, {"tab:fav-docs", "search"}},
      // A lower score beats the current Space: the favorite (title) stays,
      // the Work tab with its address (host) goes.
      {"mail", 1, 8, {"tab:fav-mail", "search"}},
      // Tabs without an address are never merged.
      {"note", 1, 8, {"tab:work-note1", "search", "tab:work-note2", "tab:home-notes @Home"}},
      // Hosts containing the text (3) in order: the current Space, then the
      // favorites and the other Spaces as listed; duplicates dropped.
      {"example", 1, 8,
       {"search", "tab:work-docs", "tab:work-plan", "tab:work-mail", "tab:home-garden @Home", "tab:home-notes @Home",
        "tab:home-sugar @Home", "tab:home-weather @Home"}},
      {"example", 1, 3, {"search", "tab:work-docs", "tab:work-plan"}},
      // An address comes first, before a score-0 tab and the search row.
      {"garden.example.org", 1, 8, {"url:https://garden.example.org", "search", "tab:home-garden @Home"}},
      {"garden.example.org", 1, 1, {"url:https://garden.example.org"}},
      {"zzz", 1, 8, {"search"}},
      {"gar", 1, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(briefs(rows(c.text, c.spaceIndex, c.limit)), c.rows)
        << "text \"" << c.text << "\", Space " << c.spaceIndex << ", limit " << c.limit;
  }
}

// Fewer rows are the first rows of more: matches past what a small limit
// keeps are passed over early, and must not change what it keeps. Many tabs
// whose titles or hosts merely contain the text come before the few that
// score better (a host that begins with it, a word, a title), in both Spaces.
TEST_F(CommandSearchResults, ASmallLimitKeepsTheFirstRowsOfALargeOne) {
  for (int s = 0; s < 2; ++s) {
    NodeList today;
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(s) + "-" + std::to_string(i);
      today.push_back(tab("in" + n, "https://www.sugarcane" + n + ".example/", "Sugar " + n));
      today.push_back(tab("plain" + n, "https://plain" + n + ".example/", "Notes " + n));
    }
    today.push_back(tab("host" + std::to_string(s), "https://garage.example/" + std::to_string(s), "Workshop"));
    today.push_back(tab("word" + std::to_string(s), "https://w.example/" + std::to_string(s), "My garden"));
    today.push_back(tab("title" + std::to_string(s), "https://t.example/" + std::to_string(s), "Garden"));
    layout.spaces.push_back(space("Extra" + std::to_string(s), {}, std::move(today)));
  }
  for (const std::string text : {"gar", "ar", "sugar", "example", "e", "notes 1", "zz"}) {
    for (const int current : {0, 1, 2, 3}) {
      const auto all = briefs(rows(text, current, 100));
      for (std::size_t limit = 0; limit <= 6; ++limit) {
        const auto few = briefs(rows(text, current, limit));
        const std::vector<std::string> first(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(limit, all.size())));
        EXPECT_EQ(few, first) << text << " / Space " << current << " / limit " << limit;
      }
    }
  }
}

// Once the ranks of word matches are full, later titles are only looked at
// for whether they begin with the text: those that do with a character that
// lower-cases into ASCII still count, those whose bytes begin with it but
// whose characters do not (a combining mark joins the text's last letter)
// do not.
TEST_F(CommandSearchResults, LaterTitlesThatBeginWithTheTextCountOnceOtherRanksAreFull) {
  for (int s = 0; s < 2; ++s) {
    const std::string n = std::to_string(s);
    NodeList today;
    for (int i = 0; i < 8; ++i) {
      const std::string m = n + "-" + std::to_string(i);
      today.push_back(tab("word" + m, "https://w" + m + ".example/", "My garden kelp e " + m));
      today.push_back(tab("in" + m, "https://i" + m + ".example/", "Sugarkelpe " + m));
    }
    today.push_back(tab("plain" + n, "https://p.example/" + n, "Garden kelp " + n));
    today.push_back(tab("decomposed" + n, "https://d.example/" + n, "Garde\u0301n kelp e " + n));
    today.push_back(tab("joined" + n, "https://j.example/" + n, "Kelp\u0301 garden e " + n));
    today.push_back(tab("accent" + n, "https://a.example/" + n, "E\u0301t\u00E9 garden kelp " + n));
    today.push_back(tab("kelvin" + n, "https://k.example/" + n, "\u212Aelp garden " + n));
    today.push_back(tab("dotted" + n, "https://t.example/" + n, "Kel\u0130p garden " + n));
    today.push_back(tab("hostword" + n, "https://garden.example/" + n, "A garden kelp e " + n));
    today.push_back(tab("hostinside" + n, "https://www.garden.example/" + n, "Sugarkelpe " + n));
    today.push_back(tab("host" + n, "https://gardenkelpe.example/" + n, "Shed " + n));
    layout.spaces.push_back(space("Extra" + n, {}, std::move(today)));
  }
  for (const std::string text : {"gar", "kel", "e", "kelp", "garden"}) {
    for (const int current : {1, 2, 3}) {
      const auto all = briefs(rows(text, current, 100));
      for (std::size_t limit = 1; limit <= 12; ++limit) {
        const auto few = briefs(rows(text, current, limit));
        const auto end = all.begin() + static_cast<std::ptrdiff_t>(std::min(limit, all.size()));
        const std::vector<std::string> first(all.begin(), end);
        EXPECT_EQ(few, first) << text << " / Space " << current << " / limit " << limit;
      }
    }
  }
}

std::optional<int> plainScore(const Node& node, std::string_view text);

// Once two titles that merely contain the text fill the ranks below, a
// later title is read for beginnings alone, from its bytes where they say
// all there is to say. Each title of the table must rank as the plain rule
// scores it: ASCII and other text, either case, accents written both ways,
// and characters that join their neighbours, next to the match or across
// the 16-byte blocks a title is read in; and each address as the plain rule
// reads its host.
TEST_F(CommandSearchResults, ATitleReadForBeginningsOnlyRanksAsThePlainRuleScoresIt) {
  std::vector<std::string> titles = {
      "Garden", "GARDEN party", "my Garden", "sugar-garden", "xgarden", "Release notes", "Weekly e", "eel",
      "Straße e", "naïve eel", "Müller eats", "Café élan", "\u00C9t\u00E9 e", "日本e", "日本 e", "\u2013e",
      "x \u2013 Garden", "«garden»", "e\u0301t\u00E9", "xx e\u0301", "a\u0301e", "-\u0345e", "\u0600ae",
      "\u0600e", "x\u0600-e", "gar\u0308den", "ga\u0308rden", "\u212Aelp", "x \u212Aelp", "\u0130e", "x\u0130e",
      "\u0130 garden", "\u00A0garden", "e", "g", "ee\u0301e", "éé e", "é\u0301 e", "a\xFF e", "\xC3 garden"};
  // The text at every place around the end of the first 16-byte block,
  // after each kind of neighbour, and followed by a combining mark; in a
  // title that ends there and in one that goes on for more blocks.
  for (const std::string before : {" ", "x", "é", "\u0301", "\u0600a", "\u0600", "\u2013", "-", "ß", "ï"}) {
    for (std::size_t pad = 10; pad <= 18; ++pad) {
      for (const std::string after : {"", " and a tail that fills two more blocks of the title"}) {
        titles.push_back(std::string(pad, 'x') + before + "eel garden" + after);
        titles.push_back(std::string(pad, 'x') + before + "garden\u0301 e" + after);
      }
    }
  }
  // Hosts are read from an address's first bytes where they can be.
  const std::vector<std::optional<std::string>> urls = {
      std::nullopt,
      "https://eel.example/",
      "https://www.eel.example/",
      "HTTPS://WWW.EEL.example/",
      "http://eel.example/",
      "https://user@eel.example/",
      "https://e@x.example/",
      "https://user:pw@www.garden.example:8/",
      "https://[::1]/e",
      "https://[e::1]/",
      "https://x.example/?eel",
      "https://x.example/e@eel",
      "https://x.example#e@eel",
      "https://www.x.example/",
      "https://a-host-name-longer-than-the-bytes-read-first.example/",
      "https://eel-and-a-host-name-longer-than-that.example/",
      "https://x:8/e",
      "https://eel",
      "https://",
      "about:blank",
      "https://wwwe.example/",
      "https://www.www.eel/"};
  for (const std::string text : {"e", "E", "ee", "gar", "garden", "ke", "i"}) {
    std::vector<Node> nodes;
    for (const auto& title : titles) nodes.push_back(tab("t", std::nullopt, title));
    for (const auto& url : urls) nodes.push_back(tab("t", url, "Zz notes"));
    for (const auto& node : nodes) {
      layout.spaces = {space("Work", {}, {tab("zz", {}, "zz" + text), tab("yy", {}, "yy" + text), node})};
      const std::optional<int> score = plainScore(node, text);
      std::vector<std::string> expected = {"search", "tab:zz"};
      if (score == 0) expected = {"tab:t", "search"};
      if (score == 1 || score == 2) expected = {"search", "tab:t"};
      EXPECT_EQ(briefs(rows(text, 0, 2)), expected) << node.title << " / " << node.url.value_or("-") << " / " << text;
    }
  }
}

TEST_F(CommandSearchResults, EmptyTextGivesTheCurrentSpacesTodayTabsOnly) {
  const std::vector<std::string> workToday = {"tab:work-plan", "tab:work-note1", "tab:work-note2", "tab:work-mail"};
  EXPECT_EQ(briefs(rows("")), workToday);
  EXPECT_EQ(briefs(rows(" \n\t ")), workToday);
  EXPECT_EQ(briefs(rows("", 1, 2)), (std::vector<std::string>{"tab:work-plan", "tab:work-note1"}));
  // Folders and splits are opened up; pinned tabs and favorites stay out.
  EXPECT_EQ(briefs(rows("", 0)), (std::vector<std::string>{"tab:home-notes", "tab:home-sugar", "tab:home-weather"}));
  EXPECT_TRUE(rows("", 2).empty());
  EXPECT_TRUE(rows("", -1).empty());
  EXPECT_TRUE(rows("", 1, 0).empty());
}

TEST_F(CommandSearchResults, FavoritesAreTakenAsTheyStandNotOpenedUp) {
  favorites = {folder("fav-folder", {tab("fav-inner", "https://inner.example/", "Reading list")}, "Saved")};
  EXPECT_EQ(briefs(rows("reading")), (std::vector<std::string>{"search"}));
  EXPECT_EQ(briefs(rows("saved")), (std::vector<std::string>{"tab:fav-folder", "search"}));
}

TEST_F(CommandSearchResults, TabRowsCarryTheStoredTitleAndAddress) {
  const auto found = rows("NOTE");
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0], (CommandResult{CommandResult::Kind::tab("work-note1"), "Note", ""}));
  EXPECT_EQ(found[3], (CommandResult{CommandResult::Kind::tab("home-notes", "Home"), "My garden notes",
                                     "https://notes.example.org/"}));
  EXPECT_EQ(rows("")[0], (CommandResult{CommandResult::Kind::tab("work-plan"), "Garden plans",
                                        "https://plans.example.com/"}));
}

TEST_F(CommandSearchResults, AddressAndSearchRowsHaveTheirTitles) {
  auto found = rows("  https://garden.example.org/https://x  ");
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0].title, "garden.example.org/x") << "every \"https://\" is left out";
  EXPECT_EQ(found[0].url, "https://garden.example.org/https://x");
  EXPECT_EQ(found[0].id(), "url:https://garden.example.org/https://x");
  EXPECT_EQ(found[1].title, "Search Google for \u201Chttps://garden.example.org/https://x\u201D");

  found = rows("http://garden.example.org");
  EXPECT_EQ(found[0].title, "http://garden.example.org");
  found = rows("garden.example.org/a?b=1");
  EXPECT_EQ(found[0].title, "garden.example.org/a?b=1");
  EXPECT_EQ(found[0].url, "https://garden.example.org/a?b=1");
}

// Titles and text outside ASCII, compared as a user reads them.
TEST(CommandSearchScore, FollowsUnicodeCaseAndCanonicalEquivalence) {
  struct Case {
    std::string title;
    std::optional<std::string> url;
    std::string text;
    std::optional<int> score;
  };
  const std::vector<Case> cases = {
      {"Café Müller – Gartenführung", {}, "café", 0},
      {"Cafe\u0301 Mu\u0308ller", {}, "CAFÉ", 0},  // stored decomposed, typed composed
      {"Café Müller", {}, "cafe\u0301", 0},         // and the other way round
      {"Café Müller", {}, "cafe", std::nullopt},    // an "e" is not the start of an "é"
      {"Café Müller – Gartenführung", {}, "müll", 1},
      {"Café Müller – Gartenführung", {}, "gart", 1},
      {"Café Müller – Gartenführung", {}, "führung", 3},
      {"\u212Aelvin scale", {}, "kel", 0},  // the Kelvin sign lower-cases to "k"
      {"ÜBER UNS", {}, "über", 0},
      {"ÜBER UNS", {}, "uns", 1},
      {"İstanbul", {}, "i", std::nullopt},  // "İ" lower-cases to "i" and a combining dot
      {"İstanbul", {}, "stan", 3},
      {"Report-2024 (final)", {}, "2024", 1},
      {"Report-2024 (final)", {}, "(fin", 3},
      {"Report-2024 (final)", {}, "ort", 3},
      {"x;y", {}, "\u037Ey", 3},  // the Greek question mark is a ";"
      {"Shop", "https://WWW.Garden.EXAMPLE/", "gar", 2},
      {"Shop", "https://www.garden.example/", "www.gar", 2},
      {"Shop", "https://shop.garden.example/", "gar", 3},
      {"Shop", "https://a;b.example/", "a\u037Eb", 2},
      {"Shop", "https://shop.example/garden", "gar", std::nullopt},  // a path is no host
      {"Shop", "not a url garden", "gar", std::nullopt},
      {"Shop", "https://garden.example/", "gärden", std::nullopt},
      {"Garden", "https://garden.example/", "garden", 0},  // the title decides first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandSearch::score(tab("t", c.url, c.title), c.text), c.score)
        << c.title << " / " << c.url.value_or("-") << " / " << c.text;
  }
}

// The scoring rule written out plainly, with no shortcut, to hold the fast
// paths to.
std::optional<int> plainScore(const Node& node, std::string_view text) {
  const std::string q = base::lowercased(base::trimmedWhitespaceAndNewlines(text));
  const std::string t = base::lowercased(node.title);
  std::string h;
  if (node.url) h = base::lowercased(base::Url::hostOf(*node.url).value_or(""));
  if (base::hasPrefix(t, q)) return 0;
  for (const auto& word : base::words(t)) {
    if (base::hasPrefix(word, q)) return 1;
  }
  if (base::hasPrefix(h, q) || base::hasPrefix(h, "www." + q)) return 2;
  if (base::contains(t, q) || base::contains(h, q)) return 3;
  return std::nullopt;
}

TEST(CommandSearchScore, AgreesWithThePlainRuleOverMixedTitlesAndTexts) {
  const std::vector<std::string> titles = {
      "Garden", "My garden notes", "Sugar", "GARDEN-party", "garden\r\nnotes", "a;b", "x`y", "",
      "Café Müller – Gartenführung", "Cafe\u0301", "\u212Aelvin", "İstanbul", "日本語のページ", "naïve café",
      "e\u0301t\u00E9", "Σίσυφος", "ΣΊΣΥΦΟΣ", "x\u037Ey", "2024 Report", "re:port", "the www.garden site",
      "gar\u00ADden notes", "\u200Egarden\u200F", "👩\u200D🌾 garden", "🇩🇪 garten", "한국어 gar", "gar\u0308den",
      "\u0600garden", "½ gar", "٣gar", "über-garden", "Straße GARDEN", "ǅgar", "a\xFFgarden",
      "CAFÉ MÜLLER", "\u212Aélvin", "x;é garden",
      // Longer than one 16-byte block: the text at a block's end, across a
      // boundary, in the last block that overlaps the one before, and after
      // a character outside ASCII in a later block.
      "0123456789abcdeG", "0123456789abcdeGarden notes", "0123456789abcdef garden", "weekly-report-and-GARDEN",
      "0123456789abcdefghijklmnopqrstuvwxyzgar", "0123456789abcdefghijklmnopqrstuvwxyz café GARDEN",
      "A long title about Straße and the Gärten of Zürich, and garden", "0123456789abcde\u212Aelvin",
      "0123456789abcde\u0130stanbul – garden", "0123456789abcd\u2013\u212Aelvin", "«Gärten» – ¿garden?", "花garden 花園",
      "\u2026garden\u2027 ÿ"};
  const std::vector<std::optional<std::string>> urls = {
      std::nullopt, "https://www.garden.example/", "https://GARDEN.example:8080/x", "about:blank",
      "https://bücher.de/", "not a url", "https://a;b.example/", "https://[::1]/", "file:///tmp/garden",
      "http://user:garden@www.example:80/", "http://[v7.garden]/", "http://", "https://:80/garden",
      "https://www.garden example/", "https://www.garden.example:99999/", "mailto:garden@example.com",
      "garden.example", "https://%67arden.example/",
      "https://user:pw@a-very-long-subdomain.garden.example:8443/garden?q=garden#garden",
      "https://user@garden@www.example/", "https://www.example.garden/", "chrome-extension://garden.example/x",
      "a-very-long-scheme://www.garden.example/", "https://wWw.garden.example/", "https://ww.garden.example/"};
  const std::vector<std::string> texts = {
      "g",  "gar", "GARDEN", "garden notes", "www.gar", "notes", "\r", "a;", ";b", "`", "x;y", "café",
      "cafe", "e\u0301", "é", "kel", "K", "i", "İ", "stan", "日本", "σίσ", "ς", "2024", "port", "re:", ":",
      "bücher", "[::1]", "::1", "8080", "tmp", "ample", "example:8080", "ß", "SS", "über", "ber", "den",
      "한국", "\u00AD", "ǆ", "garten", "e\u0308", "👩", "½", "-garden", "müller", "ké", ";é", "é garden",
      "ca\u0301", "garden.example/", "example/", "?q", "#garden"};
  for (const auto& title : titles) {
    for (const auto& url : urls) {
      const Node node = tab("t", url, title);
      for (const auto& text : texts) {
        EXPECT_EQ(CommandSearch::score(node, text), plainScore(node, text))
            << title << " / " << url.value_or("-") << " / " << text;
      }
    }
  }
}

// A text found at many places inside words and only later at a word's
// start: the start must still be found, wherever it falls among the 16-byte
// blocks a title is read in, and whatever stands before it.
TEST(CommandSearchScore, FindsALaterWordStartAmongManyMatchesInsideWords) {
  const std::vector<std::string> titles = {
      "Weekly Report Meeting Notes \u2013 Ελλάδα eé 2024",
      "xexxxxxxxxxxxxx exxxxxxxxxxxxxxx",       // at a block's first place, after the last of the block before
      "xexxxxxxxxxxxxx\u00A0exxxxxxxxxxxxxx",  // after a no-break space across two blocks
      "xexxxxxxxxxxxxxxexxxxxxxxxxxxxxx e",     // inside a word at a block's first place, a word at the end
      "xeeeeeeeeeeeeeeeeee-e",   // in the last block, which overlaps the one before
      "xeeeeeeeeeeeeeeeeee9e",   // a digit before: inside a word
      "xeeeeeeeeeeeeeeeeeeée",   // a letter outside ASCII before: inside a word
      "xeeeeeeeeeeeeeeeeee\u2013e",  // a dash outside ASCII before: a word
      "xeeeeeeeeeeeeeeeeee日e",   // an ideograph before: inside a word
      "xeeeeeeeeeeeeeeeeee\u0301e",  // a combining mark before: not plain
      "ÉtéEtéeté été ete",
      "Release Review Recipe Kernel Sheet_e",  // "_" separates words
      "Meetings meet mee[e@e`e{e/e:e",
      "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
      "ReEeEeEeEeEeEeEeEeEeEeEeEeEeEeEeEe Ee",
  };
  const std::vector<std::string> texts = {"e", "E", "ee", "é", "9e", "ete", "x"};
  for (const auto& title : titles) {
    for (const auto& text : texts) {
      const Node node = tab("t", std::nullopt, title);
      EXPECT_EQ(CommandSearch::score(node, text), plainScore(node, text)) << title << " / " << text;
    }
  }
}

// Plain text is known without asking the Unicode data for every character of
// the two-byte scripts and for the common ideographs; a character that joins
// its neighbour (a combining mark after, a prepended mark before) must still
// keep a one-letter text from matching across it.
TEST(CommandSearchScore, AgreesWithThePlainRuleNextToEveryTwoByteCharacterAndEveryIdeograph) {
  const auto utf8 = [](char32_t c) {
    std::string out;
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
  };
  std::vector<char32_t> characters;
  for (char32_t c = 0x80; c < 0x800; ++c) characters.push_back(c);
  for (char32_t c = 0x2000; c < 0x2030; ++c) characters.push_back(c);
  for (char32_t c = 0x3000; c < 0xA700; ++c) characters.push_back(c);
  for (const char32_t c : characters) {
    for (const std::string& title : {"e" + utf8(c) + " x", "x " + utf8(c) + "e"}) {
      const Node node = tab("t", std::nullopt, title);
      EXPECT_EQ(CommandSearch::score(node, "e"), plainScore(node, "e")) << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

// --- The open bar's summary ---

// What a summary says of one title and address for a text's first letter:
// "no" only where neither can begin with it, whatever the case, the accents
// and the punctuation around; yes wherever the bytes alone cannot tell.
TEST(CommandSearchSummary, SaysWhereATitleOrHostMayBeginWithALetter) {
  struct Case {
    std::string title;
    std::optional<std::string> url;
    char first;
    CommandSearch::Summary::Can can;
  };
  using Can = CommandSearch::Summary::Can;
  const std::vector<Case> cases = {
      // ASCII titles, either case of the title and of the letter.
      {"Weekly report", std::nullopt, 'w', Can{true, true, false}},
      {"Weekly report", std::nullopt, 'R', Can{false, true, false}},
      {"Weekly report", std::nullopt, 'e', Can{false, false, false}},
      {"WEEKLY", std::nullopt, 'w', Can{true, true, false}},
      {"9 lives", std::nullopt, '9', Can{true, true, false}},
      {"x9", std::nullopt, '9', Can{false, false, false}},
      {"", std::nullopt, 'e', Can{false, false, false}},
      // Words begin after punctuation and spaces, not inside a word or
      // after a digit.
      {"sugar-garden", std::nullopt, 'g', Can{false, true, false}},
      {"sugar_garden", std::nullopt, 'g', Can{false, true, false}},
      {"«garden»", std::nullopt, 'g', Can{false, true, false}},
      {"xgarden", std::nullopt, 'g', Can{false, false, false}},
      {"2garden", std::nullopt, 'g', Can{false, false, false}},
      {"a long title past one block of sixteen bytes, then garden", std::nullopt, 'g', Can{false, true, false}},
      {"a long title past one block of sixteen bytesgarden", std::nullopt, 'g', Can{false, false, false}},
      // Outside ASCII: accented letters begin nothing ASCII, and a letter
      // right after one begins no word; after a dash or an ideograph one may.
      {"Café élan", std::nullopt, 'e', Can{false, false, false}},
      {"Café élan", std::nullopt, 'l', Can{false, false, false}},
      {"x \u2013e", std::nullopt, 'e', Can{false, true, false}},
      {"日本e", std::nullopt, 'e', Can{false, true, false}},
      {"Été", std::nullopt, 'e', Can{false, false, false}},
      // After a letter outside ASCII no word begins; after a mark, a dot or
      // a longer code point one may.
      {"Straße", std::nullopt, 'e', Can{false, false, false}},
      {"Straße e", std::nullopt, 'e', Can{false, true, false}},
      {"naïve", std::nullopt, 'v', Can{false, false, false}},
      {"naïve", std::nullopt, 'e', Can{false, false, false}},
      {"Ωe", std::nullopt, 'e', Can{false, false, false}},
      {"x\u00B7e", std::nullopt, 'e', Can{false, true, false}},
      {"-\u0345e", std::nullopt, 'e', Can{false, true, false}},
      {"a\u0301e", std::nullopt, 'e', Can{false, true, false}},
      {"x\xBF" "e", std::nullopt, 'e', Can{false, true, false}},
      // A prepended mark joins the letter after it into a character that
      // is no letter: the letter after that begins a word.
      {"\u0600ae", std::nullopt, 'e', Can{false, true, false}},
      {"\u0600ße", std::nullopt, 'e', Can{false, true, false}},
      {"x\u0890ae", std::nullopt, 'e', Can{false, true, false}},
      {"xxxxxxxxxxxxxx\u0600ae", std::nullopt, 'e', Can{false, true, false}},
      {"xxxxxxxxxxxxxxx\u0600ae", std::nullopt, 'e', Can{false, true, false}},
      {"x\u0600\u0600ae", std::nullopt, 'e', Can{false, true, false}},
      {"E\u0301te", std::nullopt, 'e', Can{true, true, false}},  // bytes say yes; reading says no
      // İ and the Kelvin sign lower-case into ASCII: such a title may begin
      // with anything.
      {"\u212Aelvin", std::nullopt, 'k', Can{true, true, false}},
      {"x\u0130e", std::nullopt, 'z', Can{true, true, false}},
      {"0123456789abcde\u212Aelvin", std::nullopt, 'z', Can{true, true, false}},
      // Hosts, with and without "www." and a scheme.
      {"Zz", "https://eel.example/", 'e', Can{false, false, true}},
      {"Zz", "https://www.eel.example/", 'e', Can{false, false, true}},
      {"Zz", "https://www.eel.example/", 'w', Can{false, false, true}},
      {"Zz", "HTTPS://WWW.EEL.example/", 'e', Can{false, false, true}},
      {"Zz", "http://eel.example/", 'e', Can{false, false, true}},
      {"Zz", "https://www.eel.example/", 'x', Can{false, false, false}},
      {"Zz", "https://wwwe.example/", 'e', Can{false, false, false}},
      {"Zz", "https://www./", 'e', Can{false, false, false}},
      {"Zz", "eel.example", 'e', Can{false, false, false}},
      {"Zz", "about:blank", 'b', Can{false, false, false}},
      {"Zz", "file:///eel", 'e', Can{false, false, false}},
      {"Zz", std::nullopt, 'e', Can{false, false, false}},
      // Where the first bytes do not show the host: a user's name, brackets,
      // a long authority.
      {"Zz", "https://user@eel.example/", 'e', Can{false, false, true}},
      {"Zz", "https://[::1]/", 'x', Can{false, false, true}},
      {"Zz", "https://a-host-name-longer-than-the-bytes-read-first.example/", 'x', Can{false, false, true}},
  };
  for (const auto& c : cases) {
    const std::vector<Node> favorites = {tab("t", c.url, c.title)};
    const CommandSearch::Summary summary(ArcLayout{}, favorites);
    ASSERT_EQ(summary.size(), 1u);
    const auto can = summary.can(0, c.first);
    EXPECT_EQ(can, c.can) << c.title << " / " << c.url.value_or("-") << " / " << c.first << ": got " << can.title
                          << can.word << can.host;
  }
}

// The summary takes a letter after a two-byte code point below U+0600 for
// one that no prepended mark joins to what follows: none is there.
TEST(CommandSearchSummary, NoPrependedMarkIsBelowU0600) {
  for (UChar32 c = 0; c < 0x600; ++c) {
    EXPECT_NE(u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK), U_GCB_PREPEND) << "U+" << std::hex << c;
  }
}

// Titles and addresses that stress the summary (from the tests above).
std::vector<std::string> summaryTitles() {
  std::vector<std::string> titles = {
      "Garden", "GARDEN party", "my Garden", "sugar-garden", "xgarden", "Release notes", "Weekly e", "eel",
      "Straße e", "naïve eel", "Müller eats", "Café élan", "\u00C9t\u00E9 e", "日本e", "日本 e", "\u2013e",
      "x \u2013 Garden", "«garden»", "e\u0301t\u00E9", "xx e\u0301", "a\u0301e", "-\u0345e", "\u0600ae",
      "\u0600e", "x\u0600-e", "gar\u0308den", "ga\u0308rden", "\u212Aelp", "x \u212Aelp", "\u0130e", "x\u0130e",
      "\u0130 garden", "\u00A0garden", "e", "g", "ee\u0301e", "éé e", "é\u0301 e", "a\xFF e", "\xC3 garden",
      "İstanbul", "ǅgar", "½ gar", "٣gar", "\u200Egarden\u200F", "Kernel 12", "9 lives", "x9e", "",
      "Straße", "naïve", "Ωe", "x\u00B7e", "\u0600ße", "x\u0890ae", "\u0600\u0600ae", "x\u0605ae", "\u06DDke",
      "\u070Fge", "\u0374e", "\u037Ee", "\u0387e", "ʰe", "ǅe", "\u02B0\u0301e", "\xC3" "e", "\xD8\x80" "ae"};
  for (const std::string before : {" ", "x", "é", "\u0301", "\u0600", "\u0600a", "\u0600é", "\u2013", "-", "ß"}) {
    // Around the first block's end, and around the end of the first 64
    // bytes, which are read apart from the rest.
    for (const std::size_t pad : {12, 13, 14, 15, 16, 17, 60, 61, 62, 63, 64, 65, 66, 79, 80}) {
      titles.push_back(std::string(pad, 'x') + before + "eel garden");
      titles.push_back(std::string(pad, 'x') + before + "e");
    }
  }
  return titles;
}

const std::vector<std::optional<std::string>>& summaryUrls() {
  static const std::vector<std::optional<std::string>> urls = {
      std::nullopt, "https://eel.example/", "https://www.eel.example/", "HTTPS://WWW.EEL.example/",
      "http://garden.example/", "https://user@eel.example/", "https://e@x.example/",
      "https://user:pw@www.garden.example:8/", "https://[::1]/e", "https://[e::1]/", "https://x.example/?eel",
      "https://x.example#e@eel", "https://www.x.example/",
      "https://a-host-name-longer-than-the-bytes-read-first.example/", "https://%67arden.example/",
      "https://eel", "https://", "about:blank", "https://wwwe.example/", "https://www.www.eel/", "file:///tmp/eel",
      "https://9.example/", "https://kelp.example/"};
  return urls;
}

// The summary may say "maybe" too often, never "no" where the plain rule
// finds a beginning: of the title (score 0), of a word (1) or of the host (2).
TEST(CommandSearchSummary, NeverSaysNoWhereThePlainRuleFindsABeginning) {
  const auto titles = summaryTitles();
  for (const auto& title : titles) {
    for (const auto& url : summaryUrls()) {
      const std::vector<Node> favorites = {tab("t", url, title)};
      const CommandSearch::Summary summary(ArcLayout{}, favorites);
      for (const std::string text : {"e", "E", "ee", "gar", "garden", "k", "kel", "i", "w", "www", "9", "x", "s"}) {
        const std::optional<int> score = plainScore(favorites[0], text);
        if (!score || *score > 2) continue;
        const auto can = summary.can(0, text[0]);
        const bool said = *score == 0 ? can.title : *score == 1 ? can.word : can.host;
        EXPECT_TRUE(said) << title << " / " << url.value_or("-") << " / " << text << " scores " << *score;
      }
    }
  }
}

// Searching with a summary gives exactly the rows of searching without one,
// over many titles that fill every rank in several Spaces, for every text,
// current Space and number of rows.
TEST(CommandSearchSummary, SearchingWithASummaryGivesTheSameRows) {
  const auto titles = summaryTitles();
  const auto& urls = summaryUrls();
  ArcLayout layout;
  std::vector<Node> favorites = {tab("fav-eel", "https://eel.example/", "Eel favorite"),
                                 folder("fav-folder", {tab("inner", "https://e.example/", "E inner")}, "Eels")};
  for (int s = 0; s < 3; ++s) {
    NodeList pinned;
    NodeList today;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      const std::string id = std::to_string(s) + "-" + std::to_string(i);
      Node node = tab(id, urls[(i + static_cast<std::size_t>(s)) % urls.size()], titles[(i * 7 + static_cast<std::size_t>(s)) % titles.size()]);
      if (i % 9 == 0) {
        pinned.push_back(std::move(node));
      } else if (i % 9 == 1) {
        today.push_back(folder("F" + id, {std::move(node)}));
      } else {
        today.push_back(std::move(node));
      }
    }
    layout.spaces.push_back(space("S" + std::to_string(s), std::move(pinned), std::move(today)));
  }
  const CommandSearch::Summary summary(layout, favorites);
  const CommandSearch::Preferences preferences = [](std::string_view) { return std::nullopt; };
  for (const std::string text : {"e", "E", " e ", "ee", "eel", "g", "gar", "garden", "k", "kel", "i", "w", "x", "9",
                                 "1", "-e", "café", "zz", "eel.example", ""}) {
    for (const int current : {-1, 0, 1, 2}) {
      for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8},
                                      std::size_t{30}}) {
        const auto plain = CommandSearch::results(text, layout, favorites, current, limit,
                                                  CommandSearch::BrowserPages::on, preferences);
        const auto skimmed = CommandSearch::results(text, layout, favorites, current, limit,
                                                    CommandSearch::BrowserPages::on, preferences, &summary);
        EXPECT_EQ(briefs(skimmed), briefs(plain)) << "\"" << text << "\" / Space " << current << " / limit " << limit;
      }
    }
  }
}

// A summary holds only for the lists it was made of: one made of other
// lists is not used, so it can hide nothing.
TEST(CommandSearchSummary, ASummaryOfOtherListsIsNotUsed) {
  NodeList today;
  for (int i = 0; i < 10; ++i) today.push_back(tab("in" + std::to_string(i), std::nullopt, "Note " + std::to_string(i)));
  today.push_back(tab("shed", std::nullopt, "Shed"));
  ArcLayout before;
  before.spaces = {space("Work", {}, today)};
  const std::vector<Node> favorites;
  const CommandSearch::Summary summary(before, favorites);
  ArcLayout after = before;
  after.spaces[0].today.back().title = "Eel";
  const CommandSearch::Preferences preferences = [](std::string_view) { return std::nullopt; };
  const auto rows = CommandSearch::results("e", after, favorites, 0, 3, CommandSearch::BrowserPages::on, preferences,
                                           &summary);
  EXPECT_EQ(briefs(rows), (std::vector<std::string>{"tab:shed", "search", "tab:in0"}));
}

// --- The walk against score() ---

// Every favorite and tab with its score() for a text, in the walk's order.
struct Scored {
  Node node;
  int space;  // -1 for a favorite
  int score;
};

std::vector<Scored> scoredByScore(std::string_view text, const ArcLayout& layout, std::span<const Node> favorites) {
  std::vector<Scored> scored;
  const auto add = [&](const Node& node, int space) {
    if (const auto score = CommandSearch::score(node, text)) scored.push_back({node, space, *score});
  };
  for (const Node& favorite : favorites) add(favorite, -1);
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    for (const Node& node : CommandSearch::flat(layout.spaces[i].pinned)) add(node, static_cast<int>(i));
    for (const Node& node : CommandSearch::flat(layout.spaces[i].today)) add(node, static_cast<int>(i));
  }
  return scored;
}

// The rows as the ranking rule gives them from those scores, each favorite
// and tab read whole. The walk passes over what can no longer count (with a
// summary or without), and must give the same.
std::vector<std::string> rowsByScore(std::string_view text, const ArcLayout& layout, std::vector<Scored> scored,
                                     int spaceIndex, std::size_t limit) {
  const auto rank = [&](const Scored& s) { return s.score * 2 + (s.space >= 0 && s.space == spaceIndex ? 0 : 1); };
  std::stable_sort(scored.begin(), scored.end(), [&](const Scored& a, const Scored& b) { return rank(a) < rank(b); });
  std::vector<std::string> tabs;
  std::vector<std::string> keys;
  bool firstIsTitle = false;
  for (const Scored& match : scored) {
    const std::string key = match.node.url.value_or(match.node.id);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    if (keys.empty()) firstIsTitle = match.score == 0;
    keys.push_back(key);
    const bool labelled = match.space >= 0 && match.space != spaceIndex;
    tabs.push_back("tab:" + match.node.id +
                   (labelled ? " @" + layout.spaces[static_cast<std::size_t>(match.space)].title : ""));
  }
  std::vector<std::string> rows;
  if (const auto address = CommandSearch::url(text, CommandSearch::BrowserPages::on)) rows.push_back("url:" + *address);
  std::size_t next = 0;
  if (firstIsTitle) rows.push_back(tabs[next++]);
  rows.push_back("search");
  rows.insert(rows.end(), tabs.begin() + static_cast<std::ptrdiff_t>(next), tabs.end());
  if (rows.size() > limit) rows.resize(limit);
  return rows;
}

// Titles, addresses and texts drawn from small pieces: letters that begin
// and continue words, digits, spaces, punctuation, characters outside ASCII
// (accents both ways, İ and the Kelvin sign, a prepended mark, ideographs),
// so that a text is found inside words, at word starts after letters and
// after other characters, and at a title's start. Deterministic.
class Pieces {
 public:
  explicit Pieces(std::uint32_t seed) : state_(seed) {}

  std::size_t below(std::size_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % n;
  }

  std::string words(std::size_t most) {
    static const std::vector<std::string> pieces = {
        "a", "e", "g", "ar", "gar", "den", "my", "My", "Tommy", "re", "do", "Notes", "x", "E", "GAR",
        " ", " ", "  ", ":", "-", ".", "/", "@", "_", "1", "9", "www.", "re-do", "example.",
        "é", "É", "e\u0301", "ß", "İ", "\u212A", "日本", "–", "\u0600", "«", "»", "\u00A0"};
    std::string out;
    for (std::size_t i = 0, n = 1 + below(most); i < n; ++i) out += pieces[below(pieces.size())];
    return out;
  }

  std::optional<std::string> url() {
    static const std::vector<std::string> hosts = {"garden.example", "www.garden.example", "my.example",
                                                   "re-do.example", "www.example.org", "e.example",
                                                   "user@gar.example", "[::1]", "x.example:8"};
    switch (below(5)) {
      case 0:
        return std::nullopt;
      case 1:
        return "about:blank";
      default:
        return "https://" + hosts[below(hosts.size())] + "/" + words(2);
    }
  }

 private:
  std::uint32_t state_;
};

// More matches than the limit in every rank, so that the walk passes over
// titles once the ranks before them are full.
TEST(CommandSearchWalk, RanksEveryGeneratedTitleAndTextAsScoreDoes) {
  Pieces pieces(20240611);
  const CommandSearch::Preferences preferences = [](std::string_view) { return std::nullopt; };
  for (int round = 0; round < 6; ++round) {
    ArcLayout layout;
    std::vector<Node> favorites;
    int id = 0;
    const auto node = [&] { return tab("n" + std::to_string(id++), pieces.url(), pieces.words(6)); };
    for (int f = 0; f < 3; ++f) favorites.push_back(node());
    for (int s = 0; s < 3; ++s) {
      NodeList pinned;
      NodeList today;
      for (int i = 0; i < 3; ++i) pinned.push_back(node());
      for (int i = 0; i < 14; ++i) {
        const std::string folderID = "F" + std::to_string(id);
        today.push_back(i % 5 == 0 ? folder(folderID, {node(), node()}) : node());
      }
      layout.spaces.push_back(space("S" + std::to_string(s), std::move(pinned), std::move(today)));
    }
    const CommandSearch::Summary summary(layout, favorites);
    // As the bar first has it: without the blocks' pairs.
    const CommandSearch::Summary unpaired(layout, favorites, CommandSearch::Summary::Pairs::later);
    std::vector<std::string> texts = {":", "my g", "re-do", "@", "/", "example.", "e", "g", "gar", "é", "-", "."};
    for (int t = 0; t < 8; ++t) texts.push_back(pieces.words(3));
    for (const std::string& text : texts) {
      if (base::trimmedWhitespaceAndNewlines(text).empty()) continue;
      const std::vector<Scored> scored = scoredByScore(text, layout, favorites);
      for (const int current : {0, 2}) {
        for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
          const auto expected = rowsByScore(text, layout, scored, current, limit);
          const auto walked = CommandSearch::results(text, layout, favorites, current, limit,
                                                     CommandSearch::BrowserPages::on, preferences);
          const auto skimmed = CommandSearch::results(text, layout, favorites, current, limit,
                                                      CommandSearch::BrowserPages::on, preferences, &summary);
          EXPECT_EQ(briefs(walked), expected) << "round " << round << " \"" << text << "\" / Space " << current
                                              << " / limit " << limit;
          EXPECT_EQ(briefs(skimmed), expected) << "round " << round << " \"" << text << "\" / Space " << current
                                               << " / limit " << limit << " (with a summary)";
          const auto unpairedRows = CommandSearch::results(text, layout, favorites, current, limit,
                                                           CommandSearch::BrowserPages::on, preferences, &unpaired);
          EXPECT_EQ(briefs(unpairedRows), expected) << "round " << round << " \"" << text << "\" / Space " << current
                                                    << " / limit " << limit << " (with a summary without pairs)";
        }
      }
    }
  }
}

// A summary mended after changes of titles, addresses and Space lists says
// what one made anew says of every candidate, and searching with it, with
// its blocks' pairs mended or without pairs, gives the rows score() gives;
// a change of anything else, or lists other than its own, is not mended.
TEST(CommandSearchSummary, AMendedSummaryGivesWhatANewOneGives) {
  Pieces pieces(20251218);
  const CommandSearch::Preferences preferences = [](std::string_view) { return std::nullopt; };
  int id = 0;
  const auto node = [&] { return tab("n" + std::to_string(id++), pieces.url(), pieces.words(6)); };
  ArcLayout start;
  start.favoritesByProfile["Default"] = {node(), node()};
  // Enough candidates for several blocks of pairs.
  for (int s = 0; s < 3; ++s) {
    NodeList pinned;
    NodeList today;
    for (int i = 0; i < 20; ++i) pinned.push_back(node());
    for (int i = 0; i < 200; ++i) {
      today.push_back(i % 7 == 0 ? folder("F" + std::to_string(id++), {node(), node()}) : node());
    }
    start.spaces.push_back(space("S" + std::to_string(s), std::move(pinned), std::move(today)));
  }
  SidebarData data(start);
  const std::span<const Node> favorites = data.layout().favoritesByProfile.at("Default");
  using List = NodeIndex::List;
  const auto retitle = [&](const std::string& which) {
    const Node* found = data.index().find(which);
    ASSERT_NE(found, nullptr) << which;
    data.editFoundNodeFields(*found, [&](Node& n) {
      n.title = pieces.words(6);
      n.url = pieces.url();
    });
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    bool pairs;  // whether the summary has its pairs
  };
  const std::vector<Step> steps = {
      {"a title and an address (without pairs)", [&] { retitle("n5"); }, false},
      {"a title inside a folder, a favorite's, a title twice",
       [&] {
         retitle("n300");
         retitle("n0");
         retitle("n300");
       },
       false},
      {"a list's tab replaced in place",
       [&] { data.editSpaceList(1, List::today, [&](NodeList& list) { list[3] = node(); }); }, true},
      {"a tab added at the top of a list",
       [&] { data.editSpaceList(0, List::today, [&](NodeList& list) { list.insert(list.begin(), node()); }); },
       true},
      {"a tab closed, then one retitled in another Space",
       [&] {
         data.editSpaceListAt(2, List::pinned, [&](NodeList& list) {
           std::string gone = list.front().id;
           list.erase(list.begin());
           return NodeIndex::Place{.at = 0, .gone = {std::move(gone)}};
         });
         retitle("n40");
       },
       true},
      {"many lists grown at once (a list grown past its room moves every node)",
       [&] {
         for (int s = 0; s < 3; ++s) {
           data.editSpaceList(s, List::today, [&](NodeList& list) {
             for (int i = 0; i < 300; ++i) list.push_back(node());
           });
         }
         retitle("n700");
       },
       true},
  };
  CommandSearch::Summary summary(data.layout(), favorites, CommandSearch::Summary::Pairs::later);
  std::uint64_t writes = data.layoutWrites();
  for (const Step& step : steps) {
    if (step.pairs) summary.addPairs();
    step.change();
    const auto changes = data.layoutChangesSince(writes);
    ASSERT_TRUE(changes) << step.name;
    ASSERT_TRUE(summary.mend(data.layout(), favorites, *changes)) << step.name;
    writes = data.layoutWrites();
    EXPECT_EQ(summary.hasPairs(), step.pairs) << step.name;
    const CommandSearch::Summary fresh(data.layout(), favorites);
    ASSERT_EQ(summary.size(), fresh.size()) << step.name;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      for (const char c : std::string_view("aegmrtx19")) {
        ASSERT_EQ(summary.can(i, c), fresh.can(i, c)) << step.name << ": candidate " << i << ", '" << c << "'";
      }
    }
    std::vector<std::string> texts = {":", "my g", "re-do", "example.", "e", "gar", "é", "zqx"};
    for (int t = 0; t < 6; ++t) texts.push_back(pieces.words(3));
    for (const std::string& text : texts) {
      if (base::trimmedWhitespaceAndNewlines(text).empty()) continue;
      const auto expected = rowsByScore(text, data.layout(), scoredByScore(text, data.layout(), favorites), 1, 8);
      const auto rows = CommandSearch::results(text, data.layout(), favorites, 1, 8, CommandSearch::BrowserPages::on,
                                               preferences, &summary);
      EXPECT_EQ(briefs(rows), expected) << step.name << ": \"" << text << "\"";
    }
  }

  // What it cannot mend: a change of the whole layout, too many changes to
  // be kept, lists other than its own.
  data.editLayout([](ArcLayout& layout) { layout.spaces[0].title = "Renamed"; });
  EXPECT_FALSE(summary.mend(data.layout(), favorites, *data.layoutChangesSince(writes)));
  writes = data.layoutWrites();
  for (int i = 0; i < 100; ++i) retitle("n5");
  EXPECT_EQ(data.layoutChangesSince(writes), std::nullopt);
  const ArcLayout copy = data.layout();
  EXPECT_FALSE(summary.mend(copy, favorites, {}));
}

// A text holding a character that is no letter or number begins no word, so
// a match after such a character counts as inside the title wherever it
// falls: the tab with the first such match stays, however many came before.
TEST(CommandSearchWalk, ATextWithPunctuationOrASpaceIsOnlyInsideAWord) {
  const CommandSearch::Preferences preferences = [](std::string_view) { return std::nullopt; };
  ArcLayout layout;
  layout.spaces = {space("Work", {}, {tab("a1", std::nullopt, "a:b"), tab("a2", std::nullopt, "c:d"),
                                      tab("b", std::nullopt, "-:x")})};
  EXPECT_EQ(briefs(CommandSearch::results(":", layout, {}, 0, 2, CommandSearch::BrowserPages::on, preferences)),
            (std::vector<std::string>{"search", "tab:a1"}));

  NodeList today;
  for (int i = 1; i <= 8; ++i) {
    today.push_back(tab("t" + std::to_string(i), std::nullopt, "Tommy garden " + std::to_string(i)));
  }
  today.push_back(tab("notes", std::nullopt, "Notes: my garden"));
  layout.spaces = {space("Work", {}, today)};
  const std::vector<Node> favorites;
  const CommandSearch::Summary summary(layout, favorites);
  const std::vector<std::string> expected = {"search", "tab:t1", "tab:t2", "tab:t3", "tab:t4", "tab:t5", "tab:t6",
                                             "tab:t7"};
  for (const std::string text : {"m", "my", "my ", "my g"}) {
    const auto expectedRows = rowsByScore(text, layout, scoredByScore(text, layout, favorites), 0, 8);
    EXPECT_EQ(briefs(CommandSearch::results(text, layout, favorites, 0, 8, CommandSearch::BrowserPages::on,
                                            preferences, &summary)),
              expectedRows)
        << text;
  }
  EXPECT_EQ(rowsByScore("my g", layout, scoredByScore("my g", layout, favorites), 0, 8), expected);
}

// --- Addresses ---

TEST(CommandSearchUrl, TypedTextsGiveTheirAddressOrNone) {
  using BrowserPages = CommandSearch::BrowserPages;
  struct Case {
    std::string text;
    std::optional<std::string> withBrowserPages;
    std::optional<std::string> withoutBrowserPages;
  };
  const std::vector<Case> cases = {
      {"example.com/path?x=1", "https://example.com/path?x=1", "https://example.com/path?x=1"},
      {"  example.com\n", "https://example.com", "https://example.com"},
      {"https://example.com", "https://example.com", "https://example.com"},
      {"http://example.com/a b", std::nullopt, std::nullopt},  // a space: never an address
      {"example.com search", std::nullopt, std::nullopt},
      {"http://example.com", "http://example.com", "http://example.com"},
      {"HTTPS://Example.com/X", "HTTPS://Example.com/X", "HTTPS://Example.com/X"},
      {"http://192.168.0.1:8080", "http://192.168.0.1:8080", "http://192.168.0.1:8080"},
      {"bücher.de", "https://bücher.de", "https://bücher.de"},  // letters outside ASCII count
      {"example.рф", "https://example.рф", "https://example.рф"},
      {"example.c", std::nullopt, std::nullopt},
      {"example.c0m", std::nullopt, std::nullopt},
      {"192.168.0.1", std::nullopt, std::nullopt},
      {"example", std::nullopt, std::nullopt},
      {"example.", std::nullopt, std::nullopt},
      {"..com", std::nullopt, std::nullopt},
      {"localhost", "https://localhost", "https://localhost"},
      {"localhost:3000", "https://localhost:3000", "https://localhost:3000"},
      {"localhost:3000/api/v1", "https://localhost:3000/api/v1", "https://localhost:3000/api/v1"},
      {"Localhost", std::nullopt, std::nullopt},
      {"example.com:8080/x", "https://example.com:8080/x", "https://example.com:8080/x"},
      {"https://", std::nullopt, std::nullopt},
      {"edge://settings", "chrome://settings", std::nullopt},
      {"Brave://Flags/#x", "chrome://Flags/#x", std::nullopt},
      {"edge:settings", std::nullopt, std::nullopt},
      {"chrome://settings", "chrome://settings", std::nullopt},
      {"CHROME://history", "CHROME://history", std::nullopt},
      {"chrome-extension://abcdef/options.html", "chrome-extension://abcdef/options.html", std::nullopt},
      {"view-source:https://example.com", "view-source:https://example.com", std::nullopt},
      {"about:blank", "about:blank", std::nullopt},
      {"about:", std::nullopt, std::nullopt},
      {"file:///tmp/a.txt", "file:///tmp/a.txt", std::nullopt},
      {"javascript:alert(1)", std::nullopt, std::nullopt},
      {"mailto:someone@example.com", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {" \n", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandSearch::url(c.text, BrowserPages::on), c.withBrowserPages) << "\"" << c.text << "\"";
    EXPECT_EQ(CommandSearch::url(c.text, BrowserPages::off), c.withoutBrowserPages) << "\"" << c.text << "\"";
  }
}

// --- Web search ---

CommandSearch::Preferences storing(std::optional<std::string> engineName) {
  return [engineName](std::string_view key) {
    return key == CommandSearch::engineKey ? engineName : std::optional<std::string>();
  };
}

TEST(CommandSearchEngine, EveryEngineGivesAnHttpsAddressWithTheSingleQueryItem) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"Google", "/search"}, {"Bing", "/search"},  {"DuckDuckGo", "/"},
      {"Ecosia", "/search"}, {"Brave", "/search"}, {"Perplexity", "/search"}};
  ASSERT_EQ(CommandSearch::engines.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& [name, path] = table[i];
    EXPECT_EQ(CommandSearch::engines[i].name, name);
    EXPECT_EQ(CommandSearch::engine(storing(name)), CommandSearch::engines[i]);

    const auto address = base::Url::parse(CommandSearch::searchURL("  rust  borrow \n", storing(name)));
    ASSERT_TRUE(address) << name;
    EXPECT_EQ(address->scheme(), "https") << name;
    EXPECT_TRUE(address->host() && !address->host()->empty()) << name;
    EXPECT_EQ(address->path(), path) << name;
    EXPECT_EQ(address->queryItems(), (std::vector<base::QueryItem>{{"q", "rust  borrow"}})) << name;
    EXPECT_FALSE(address->fragment()) << name;
  }
}

TEST(CommandSearchEngine, AnUnknownOrMiscasedNameFallsBackToGoogle) {
  for (const auto& stored : std::vector<std::optional<std::string>>{std::nullopt, "", "Nope", "duckduckgo", "BING"}) {
    EXPECT_EQ(CommandSearch::engine(storing(stored)).name, "Google") << stored.value_or("(absent)");
  }
  EXPECT_EQ(CommandSearch::engine({}).name, "Google") << "no reader at all";
}

TEST(CommandSearchEngine, TheQueryIsEncodedExceptUnreservedCharacters) {
  const std::string address = CommandSearch::searchURL("a+b&c=d/é ~x#y?%", storing("Google"));
  EXPECT_EQ(address, "https://www.google.com/search?q=a%2Bb%26c%3Dd%2F%C3%A9%20~x%23y%3F%25");
  const auto parsed = base::Url::parse(address);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->queryItems(), (std::vector<base::QueryItem>{{"q", "a+b&c=d/é ~x#y?%"}}));
}

TEST_F(CommandSearchResults, TheSearchRowTrimsSpacesKeepsInnerSpacingAndNamesTheEngine) {
  const auto found = rows("  two  words  ");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].kind.isSearch());
  EXPECT_EQ(found[0].title, "Search Google for \u201Ctwo  words\u201D");
  const auto address = base::Url::parse(found[0].url);
  ASSERT_TRUE(address);
  EXPECT_EQ(address->queryItems(), (std::vector<base::QueryItem>{{"q", "two  words"}}));
  EXPECT_EQ(found[0].id(), "search:" + found[0].url);
}

TEST_F(CommandSearchResults, AChangedEngineTakesEffectAtTheNextKeystroke) {
  std::optional<std::string> stored;
  preferences = [&stored](std::string_view key) {
    return key == CommandSearch::engineKey ? stored : std::optional<std::string>();
  };
  EXPECT_EQ(rows("zzz")[0].title, "Search Google for \u201Czzz\u201D");
  stored = "DuckDuckGo";
  const auto found = rows("zzz");
  EXPECT_EQ(found[0].title, "Search DuckDuckGo for \u201Czzz\u201D");
  EXPECT_EQ(base::Url::parse(found[0].url)->path(), "/");
}

TEST(CommandSearchEngine, IsReadFromTheUserDefaults) {
  testsupport::TempFolder folder;
  base::Defaults defaults("dev.drennick.quorvel", folder.path());
  const auto preferences = CommandSearch::preferencesOf(defaults);
  EXPECT_EQ(CommandSearch::engine(preferences).name, "Google");
  defaults.set("searchEngine", "Ecosia");
  EXPECT_EQ(CommandSearch::engine(preferences).name, "Ecosia");
  defaults.set("searchEngine", 3);  // not a string: absent
  EXPECT_EQ(CommandSearch::engine(preferences).name, "Google");
}

}  // namespace
