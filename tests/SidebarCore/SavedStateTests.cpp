/*
 * Checks the JSON form of a saved sidebar state in both directions. Fixed texts pin down which
 * members are required, which are left out when absent, and what an error names. StateMaker then
 * builds random states from seeds, and the streamed text of each must mean the same as the text
 * written by way of a JSON tree. The last tests hold scanSavedState against base::decodeJson: the
 * scan may decline a text by returning nullopt, but what it does read must equal the document
 * reader's result.
 */
#include "SidebarCore/SavedState.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

TEST(SavedStateJson, ReadsTheFixtureWithItsArchiveDatesAndSets) {
  auto saved = base::decodeJson<SavedState>(fixture("saved-state.json"));
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(saved->version, 1);
  EXPECT_EQ(saved->layout.profiles, std::nullopt);
  ASSERT_EQ(saved->archive.size(), 2u);
  const Closed& first = saved->archive[0];
  EXPECT_EQ(first.tab, tab("T1", "https://one.example/", "One"));
  EXPECT_EQ(first.spaceIndex, 0);
  // Written before the place alone was kept: the whole list, T1 first.
  EXPECT_EQ(first.todayBefore, TodayBefore{.position = 0});
  EXPECT_EQ(first.closedAt, base::Date{760000000.25});
  const Closed& second = saved->archive[1];
  EXPECT_EQ(second.todayBefore, std::nullopt);
  EXPECT_EQ(second.closedAt, std::nullopt);  // stays without a date
  EXPECT_EQ(second.spaceIndex, 3);
  EXPECT_EQ(saved->collapsed, (std::set<std::string>{"AF", "PF"}));
  EXPECT_EQ(saved->selectedTab, "T2");
  EXPECT_EQ(saved->lastActive,
            (std::map<std::string, base::Date>{{"T1", base::Date{759999000}}, {"T2", base::Date{760000100.5}}}));
}

TEST(SavedStateJson, RoundTripsThroughASidebarState) {
  auto saved = base::decodeJson<SavedState>(fixture("saved-state.json"));
  ASSERT_TRUE(saved) << saved.message();
  // Going through SidebarState shows that loading a state and saving it unchanged loses nothing.
  // The second half then sends the result through text, so a fault in the state and a fault in the
  // JSON form fail at different lines.
  SidebarState state(*saved);
  SavedState again = state.saved();
  EXPECT_EQ(again, *saved);
  auto back = base::decodeJson<SavedState>(compactJson(again));
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(*back, again);
}

TEST(SavedStateJson, LeavesOutAbsentOptionalsAndKeepsEmptySetsAndMaps) {
  SavedState saved{.layout = ArcLayout{}, .archive = {Closed{.tab = tab("t"), .spaceIndex = 2}}};
  // Members come out in alphabetical order here, which lets the whole text be compared. Absent
  // optionals such as closedAt, selectedTab, lastActive and the layout's profiles leave no trace,
  // while the empty collapsed set and the empty lists are still written.
  EXPECT_EQ(compactJson(saved),
            R"({"archive":[{"spaceIndex":2,"tab":{"children":[],"id":"t","kind":"tab","title":""}}],)"
            R"("collapsed":[],"layout":{"favoritesByProfile":{},"rules":[],"spaces":[]},"spaceIndex":0,"version":1})");
  // An optional that is present but empty, or present with position 0, has to be written. If it
  // were dropped like an absent one, reading the text back would give nullopt and the final
  // comparison would fail.
  saved.lastActive = std::map<std::string, base::Date>{};
  saved.archive[0].todayBefore = TodayBefore{.position = 0};
  saved.archive[0].closedAt = base::Date{1.5};
  std::string text = compactJson(saved);
  EXPECT_NE(text.find(R"("lastActive":{})"), std::string::npos);
  EXPECT_NE(text.find(R"("todayPosition":0)"), std::string::npos);
  EXPECT_NE(text.find(R"("closedAt":1.5)"), std::string::npos);
  EXPECT_EQ(base::decodeJson<SavedState>(text).value(), saved);
}

struct BadSaved {
  std::string text;
  std::string error;
};

TEST(SavedStateJson, FailsWithTheMemberOfTheFirstBrokenRule) {
  // These two pieces are valid on their own, so each text below is wrong in one place only and the
  // error can come from nowhere else.
  const std::string layout = R"("layout":{"favoritesByProfile":{},"spaces":[],"rules":[]})";
  const std::string tabJson = R"({"id":"t","kind":"tab","title":"","children":[]})";
  for (const auto& c : std::vector<BadSaved>{
           {"{" + layout + R"(,"archive":[],"spaceIndex":0,"collapsed":[]})", "version: required member is missing"},
           {R"({"version":1,"archive":[],"spaceIndex":0,"collapsed":[]})", "layout: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"spaceIndex":0,"collapsed":[]})", "archive: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"collapsed":[]})", "spaceIndex: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"spaceIndex":0})", "collapsed: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"spaceIndex":0.5,"collapsed":[]})", "spaceIndex: expected a whole number"},
           {R"({"version":1,)" + layout + R"(,"archive":[{"spaceIndex":0}],"spaceIndex":0,"collapsed":[]})",
            "archive[0].tab: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[{"tab":)" + tabJson + R"(}],"spaceIndex":0,"collapsed":[]})",
            "archive[0].spaceIndex: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[{"tab":)" + tabJson + R"(,"spaceIndex":0,"closedAt":"today"}],"spaceIndex":0,"collapsed":[]})",
            "archive[0].closedAt: expected a number"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"spaceIndex":0,"collapsed":[],"lastActive":{"t":"x"}})",
            "lastActive.t: expected a number"},
       }) {
    auto saved = base::decodeJson<SavedState>(c.text);
    ASSERT_FALSE(saved) << c.text;
    // Looks for the path and reason inside the message instead of comparing the whole, so the
    // message may carry more text around them.
    EXPECT_NE(saved.message().find(c.error), std::string::npos) << saved.message();
  }
}

TEST(ClosedJson, AnEntryWithoutADateOrWithANullOneHasNone) {
  for (const char* text : {R"({"tab":{"id":"t","kind":"tab","title":"","children":[]},"spaceIndex":1})",
                           R"({"tab":{"id":"t","kind":"tab","title":"","children":[]},"spaceIndex":1,"closedAt":null,"todayBefore":null})"}) {
    auto entry = base::decodeJson<Closed>(text);
    ASSERT_TRUE(entry) << entry.message();
    EXPECT_EQ(entry->closedAt, std::nullopt);
    EXPECT_EQ(entry->todayBefore, std::nullopt);
  }
}

}  // namespace

namespace {

// A state that uses every member: profiles, rules, colors, archive dates.
SavedState fullState() {
  // Starts from the fixture, so T1 and T2 with their dates are already there, and adds what it
  // lacks. Tests that use this state count on S9 being the last space and having a color.
  SavedState saved = base::decodeJson<SavedState>(fixture("saved-state.json")).value();
  Space colored = space("S9", {tab("P9", "https://p.example/", "Pinned \"quoted\"\n")},
                        {folder("F9", {tab("T9", std::nullopt, "caf\xC3\xA9")})});
  colored.color = RGB{0.25, 0.5, 1};
  colored.icon = "star";
  saved.layout.spaces.push_back(colored);
  saved.layout.profiles = std::vector<Profile>{{.key = "Default", .name = "Person 1"}};
  saved.layout.rules.push_back(RoutingRule{.hosts = {"a.example"}, .toSpace = true, .spaceID = "S9"});
  return saved;
}

TEST(SavedStateJson, CompactTextHasTheSameMembersAsTheTreeAndRoundTrips) {
  const SavedState saved = fullState();
  const base::Result<std::string> text = base::encodeJson(saved);
  ASSERT_TRUE(text.ok()) << text.message();
  // The parsed values are compared, not the characters, because the two writers may put the
  // members of an object in a different order.
  EXPECT_EQ(nlohmann::json::parse(*text), writeJson(saved));
  const base::Result<SavedState> back = base::decodeJson<SavedState>(*text);
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(*back, saved);
}

TEST(SavedStateJson, RefusesANumberThatIsNotFiniteAndSaysWhere) {
  // S9 was appended last, so its index is the size less one; computing it keeps the expected path
  // right if the fixture gains a space.
  const std::string last = std::to_string(fullState().layout.spaces.size() - 1);
  const struct {
    // Each case puts one NaN or infinity into an otherwise good state. The members reached through
    // -> and * must be present in fullState, since dereferencing an empty optional is undefined.
    std::function<void(SavedState&)> spoil;
    std::string where;
  } cases[] = {
      {[](SavedState& s) { s.layout.spaces.back().color->g = std::nan(""); }, "layout.spaces[" + last + "].color.g"},
      {[](SavedState& s) { s.archive[0].closedAt = base::Date{HUGE_VAL}; }, "archive[0].closedAt"},
      {[](SavedState& s) { (*s.lastActive)["T2"] = base::Date{-HUGE_VAL}; }, "lastActive.T2"},
  };
  for (const auto& c : cases) {
    SavedState saved = fullState();
    c.spoil(saved);
    EXPECT_EQ(base::encodeJson(saved).message(), c.where + ": a number that is not finite has no JSON form");
  }
}

// Random states with every member in play: absent, empty and full optionals,
// strings with quotes, control characters and bytes that are not UTF-8,
// numbers from any bit pattern that is finite, integers at their limits.
class StateMaker {
 public:
  // The seed alone fixes the sequence of draws, so a failing seed named in the trace can be run
  // again. With validText set, strings are built only from pieces that are valid UTF-8.
  StateMaker(unsigned seed, bool validText) : random_(seed), validText_(validText) {}

  SavedState make() {
    SavedState saved;
    saved.version = pick<int>({1, 0, -1, INT_MAX, INT_MIN});
    // The loop count is drawn once, in the initializer. Keys are random too and may repeat, in
    // which case the later value replaces the earlier one and the map ends up with fewer entries
    // than were drawn.
    for (int i = count(3); i > 0; --i) saved.layout.favoritesByProfile[text()] = nodes(2);
    for (int i = count(4); i > 0; --i) saved.layout.spaces.push_back(space());
    for (int i = count(3); i > 0; --i) {
      RoutingRule rule{.toSpace = chance()};
      for (int j = count(3); j > 0; --j) rule.hosts.push_back(text());
      if (chance()) rule.spaceID = text();
      if (chance()) rule.exact = chance();
      saved.layout.rules.push_back(std::move(rule));
    }
    if (chance()) {
      // The list is created before its length is drawn, so a present but empty list turns up as
      // well as an absent one. The two must stay distinct in JSON. The same is done for lastActive
      // below.
      saved.layout.profiles.emplace();
      for (int i = count(3); i > 0; --i) {
        Profile profile{.key = text(), .name = text(), .browser = text()};
        if (chance()) profile.extensionID = text();
        if (chance()) profile.chromeFolder = text();
        saved.layout.profiles->push_back(std::move(profile));
      }
    }
    for (int i = count(4); i > 0; --i) {
      Closed entry{.tab = node(0), .spaceIndex = pick<int>({0, 3, -1, INT_MAX, INT_MIN})};
      if (chance()) entry.todayBefore = TodayBefore{.position = static_cast<std::size_t>(count(300))};
      if (chance()) entry.closedAt = base::Date{number()};
      saved.archive.push_back(std::move(entry));
    }
    saved.spaceIndex = pick<int>({0, 7, INT_MAX, INT_MIN});
    for (int i = count(4); i > 0; --i) saved.collapsed.insert(text());
    if (chance()) saved.selectedTab = text();
    if (chance()) {
      saved.lastActive.emplace();
      for (int i = count(5); i > 0; --i) (*saved.lastActive)[text()] = base::Date{number()};
    }
    return saved;
  }

 private:
  bool chance() { return random_() % 2 == 0; }
  // Gives a number from 0 to most, both included: count(3) takes the remainder by 4 and so yields
  // 0, 1, 2 or 3. An argument of -1 would make the divisor zero.
  int count(int most) { return static_cast<int>(random_() % static_cast<unsigned>(most + 1)); }
  template <class T>
  T pick(std::initializer_list<T> values) {
    // The list must not be empty, since its size is the divisor.
    return values.begin()[random_() % values.size()];
  }

  std::string text() {
    // The NUL entry is built by length because a plain literal would end at the zero byte and give
    // an empty string.
    static const std::vector<std::string> valid = {
        "", "plain", "https://x.example/a?b=c&d=%20", "\"", "\\", "/", "\b\f\n\r\t", std::string(1, '\0'),
        "\x01\x1f", "\x7f", "caf\xC3\xA9", "\xE2\x80\x94", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "\\u0041"};
    // Holds stray and cut sequences, overlong forms, an encoded surrogate and a value past
    // U+10FFFF. Pieces are joined afterwards, so two bad ones can form a good character: C3
    // followed by 80 is valid UTF-8.
    static const std::vector<std::string> invalid = {
        "\xff", "\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xE2\x80"};
    std::string out;
    // Joins 0 to 4 pieces. When bad text is allowed, about one piece in three comes from the
    // invalid pool, so such a string may still be entirely valid.
    for (int i = count(4); i > 0; --i) {
      const auto& pool = (!validText_ && random_() % 3 == 0) ? invalid : valid;
      out += pool[random_() % pool.size()];
    }
    return out;
  }

  double number() {
    // Half of the numbers come from a list of awkward values: both zeros, the ends of the double
    // range, the smallest denormal, and sizes around which a writer may change to exponent form.
    if (chance()) {
      return pick<double>({0.0, -0.0, 0.1, -2.5, 1e15, 1e16, 1e17, 1e21, 1e-5, 1e-7, 787000000.5,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min()});
    }
    // Two 32-bit draws fill the 64 bits of a double, which reaches exponents that ordinary ranges
    // would miss. memcpy reinterprets the bits without breaking the aliasing rules. Infinities and
    // NaNs have no JSON form, so the loop draws again; they are about one pattern in 2048.
    for (;;) {
      const std::uint64_t bits = (std::uint64_t{random_()} << 32) | random_();
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      if (std::isfinite(value)) return value;
    }
  }

  Node node(int depth) {
    Node made{.id = text(), .kind = pick({Node::Kind::tab, Node::Kind::folder, Node::Kind::split}), .title = text()};
    if (chance()) made.url = text();
    // The depth falls by one with each level, which ends the recursion between node and nodes.
    // nodes(2) gives at most three levels: the nodes of the list, their children and their
    // grandchildren. The kind is drawn independently, so even a tab may have children.
    if (depth > 0) made.children = nodes(depth - 1);
    return made;
  }

  NodeList nodes(int depth) {
    NodeList made;
    for (int i = count(3); i > 0; --i) made.push_back(node(depth));
    return made;
  }

  Space space() {
    Space made{.id = text(), .title = text(), .dark = chance(), .profile = text()};
    if (chance()) made.icon = text();
    if (chance()) made.color = RGB{number(), number(), number()};
    made.pinned = nodes(2);
    made.today = nodes(1);
    return made;
  }

  std::mt19937 random_;
  bool validText_;
};

// The streamed text and the text of the tree hold the same members and
// values (the order of members aside), and valid states read back equal,
// to the last bit of every number.
TEST(SavedStateJson, StreamedTextMeansWhatTheTreeSaysForRandomStates) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    // Even seeds give valid text and odd ones may not, so the 200 runs split into 100 of each.
    const bool validText = seed % 2 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const SavedState saved = StateMaker(seed, validText).make();
    const base::Result<std::string> streamed = base::encodeJson(saved);
    const base::Result<std::string> tree = base::dumpJson(writeJson(saved));
    ASSERT_TRUE(streamed.ok()) << streamed.message();
    ASSERT_TRUE(tree.ok()) << tree.message();
    // Sorting the members moves text about without changing its length, so two compact texts with
    // the same content have the same size. This also catches a repeated member, which parsing
    // would hide.
    ASSERT_EQ(streamed->size(), tree->size());
    const nlohmann::json fromStream = nlohmann::json::parse(*streamed);
    ASSERT_EQ(fromStream, nlohmann::json::parse(*tree));
    const base::Result<SavedState> back = base::decodeJson<SavedState>(*streamed);
    ASSERT_TRUE(back.ok()) << back.message();
    // Bad bytes are replaced on writing, so such a state cannot be expected to read back equal to
    // the original. It is compared with what the tree's text reads back as instead.
    if (validText) {
      // Sorted again, the streamed text is the tree's to the byte. (The tree
      // sorts map keys before their bad bytes are replaced.)
      EXPECT_EQ(base::dumpJson(fromStream).value(), *tree);
      EXPECT_EQ(*back, saved);
    } else {
      EXPECT_EQ(*back, base::decodeJson<SavedState>(*tree).value());
    }
  }
}

}  // namespace

namespace {

// What the quick scan reads from `text` is what the document reader reads;
// false when the scan left the text to the document reader.
bool scanAgreesWithTheDocumentReader(const std::string& text, const base::JsonLimits& limits = {}) {
  const std::optional<SavedState> scanned = scanSavedState(text, limits);
  const base::Result<SavedState> read = base::decodeJson<SavedState>(text, limits);
  // Declining is not a failure here. The caller decides whether false is acceptable: the test of
  // usual texts demands true, while the random one ignores it for broken texts.
  if (!scanned) return false;
  EXPECT_TRUE(read.ok()) << "the scan read a text the document reader refuses: " << read.message() << "\n" << text;
  if (read.ok()) {
    EXPECT_EQ(*scanned, *read) << text;
  }
  return true;
}

// A state with something in every field, in ordinary text and numbers.
SavedState everyField() {
  // Several tests edit the text of this state by searching for exact fragments such as
  // "title":"One" or "collapsed":["F","SP"]. Changing those values here means changing the
  // fragments too.
  SavedState saved;
  Space home = space("S1", {folder("F", {tab("P1", "https://one.example/", "One"), split("SP", {tab("a"), tab("b")})}, "Work")},
                     {tab("T1", "https://two.example/?q=a&b=%20", "Caf\xC3\xA9 \xE2\x80\x94 \"quoted\" \\ back\tslash\n")});
  home.title = "Home \xF0\x9F\x98\x80";
  home.icon = "star";
  home.color = RGB{0.25, 0.5, 1};
  home.dark = true;
  saved.layout.spaces = {home, space("S2", {}, {tab("T2")}, "Work")};
  saved.layout.favoritesByProfile["Default"] = {tab("FAV", "https://fav.example/", "Favourite")};
  saved.layout.rules = {RoutingRule{.hosts = {"a.example", "b.example"}, .toSpace = true, .spaceID = "S2", .exact = true},
                        RoutingRule{.hosts = {}, .toSpace = false}};
  saved.layout.profiles = std::vector<Profile>{Profile{.key = "Default", .name = "Default", .browser = "chrome"},
                                               Profile{.key = "Work", .name = "Work", .browser = "chrome",
                                                       .extensionID = "abc", .chromeFolder = "Profile 1"}};
  saved.archive = {Closed{.tab = tab("OLD", "https://old.example/", "Old"), .spaceIndex = 1,
                          .todayBefore = TodayBefore{.position = 3}, .closedAt = base::Date{760000000.25}},
                   Closed{.tab = tab("OLDER"), .spaceIndex = -1}};
  saved.spaceIndex = 1;
  saved.collapsed = {"F", "SP"};
  saved.selectedTab = "T1";
  saved.lastActive = std::map<std::string, base::Date>{{"T1", base::Date{759999000}}, {"T2", base::Date{-0.5}}};
  return saved;
}

TEST(SavedStateScan, ReadsTheUsualTextsAsTheDocumentReaderDoes) {
  const SavedState saved = everyField();
  for (const std::string& text : {fixture("saved-state.json"), base::encodeJson(saved).value(), compactJson(saved),
                                  base::encodeJson(saved, base::JsonStyle::pretty).value(),
                                  base::encodeJson(SavedState{}).value()}) {
    EXPECT_TRUE(scanAgreesWithTheDocumentReader(text)) << "left to the document reader:\n" << text;
  }
  // The loop shows only that both readers agree; this compares the scan with the state the text
  // was written from, so a mistake shared by both would still be noticed.
  EXPECT_EQ(scanSavedState(base::encodeJson(saved).value(), {}), saved);
}

TEST(SavedStateScan, LeavesToTheDocumentReaderWhatItDoesNotReadOrWhatIsWrong) {
  const std::string good = base::encodeJson(everyField()).value();
  // Works on a copy and changes only the first occurrence. A fragment that is not found is
  // recorded as a failure, since the untouched text would be a good one and prove nothing about
  // the case.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    std::string name;
    std::string text;
    base::JsonLimits limits = {};
  };
  base::JsonLimits shallow;
  // The state nests deeper than five: the top object, layout, spaces, a space and its pinned list
  // make five, and the folder inside that list is the sixth.
  shallow.maxDepth = 5;
  base::JsonLimits small;
  // One byte below the length of the text, so the good text is over the limit by the smallest
  // possible amount.
  small.maxBytes = good.size() - 1;
  const std::vector<Case> cases = {
      {"a member no reader names", replaced(R"("version":1)", R"("version":1,"later":[1,{"x":null}])")},
      {"a repeated member", replaced(R"("version":1)", R"("version":1,"version":1)")},
      {"a repeated map key", replaced(R"("T2":)", R"("T1":)")},
      {"an escaped surrogate pair", replaced(R"("title":"One")", R"("title":"\ud83d\ude00")")},
      {"a lone escaped surrogate", replaced(R"("title":"One")", R"("title":"\ud83d")")},
      {"an escaped key", replaced(R"("version":1)", R"("versio\u006e":1)")},
      {"a whole number with a fraction", replaced(R"("spaceIndex":1)", R"("spaceIndex":1.0)")},
      {"a whole number with an exponent", replaced(R"("spaceIndex":1)", R"("spaceIndex":1e0)")},
      {"a negative zero", replaced(R"("spaceIndex":1)", R"("spaceIndex":-0)")},
      {"a number out of range", replaced(R"("spaceIndex":1)", R"("spaceIndex":4294967296)")},
      {"a number too large for a double", replaced("760000000.25", "1e400")},
      {"a missing required member", replaced(R"("dark":true,)", "")},
      {"a kind no node has", replaced(R"("kind":"folder")", R"("kind":"group")")},
      {"a string where a number goes", replaced(R"("spaceIndex":1)", R"("spaceIndex":"1")")},
      {"a control character in a string", replaced(R"("title":"One")", "\"title\":\"O\x01ne\"")},
      {"bytes that are not UTF-8", replaced(R"("title":"One")", "\"title\":\"O\xffne\"")},
      {"a leading zero", replaced(R"("spaceIndex":1)", R"("spaceIndex":01)")},
      {"a trailing comma", replaced(R"("collapsed":["F","SP"])", R"("collapsed":["F","SP",])")},
      {"a missing comma", replaced(R"("collapsed":["F","SP"])", R"("collapsed":["F" "SP"])")},
      {"a literal run on", replaced(R"("dark":true)", R"("dark":truex)")},
      {"more after the top value", good + " {}"},
      {"a cut text", good.substr(0, good.size() / 2)},
      {"nesting deeper than the limit", good, shallow},
      {"a text over the limit", good, small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some of these texts are broken and others merely unusual, such as a repeated member or an
    // escaped key. The scan gives the same nullopt for both and does not say which it met.
    EXPECT_EQ(scanSavedState(c.text, c.limits), std::nullopt);
  }
  // The usual escapes are read, not left.
  EXPECT_TRUE(scanAgreesWithTheDocumentReader(replaced(R"("title":"One")", R"("title":"\u00e9\u2014\/\u0000")")));
}

// Random states in the three forms the application writes, then the same
// texts broken byte by byte: whenever the scan reads a text, the document
// reader reads the same from it.
TEST(SavedStateScan, NeverReadsOtherwiseThanTheDocumentReader) {
  int scanned = 0;
  std::vector<std::string> texts;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const SavedState saved = StateMaker(seed, seed % 2 == 0).make();
    for (std::string text : {base::encodeJson(saved).value(), base::dumpJson(writeJson(saved)).value(),
                             base::encodeJson(saved, base::JsonStyle::pretty).value()}) {
      // A bool adds 0 or 1, so this counts the texts the scan took on. Of the 300 written, more
      // than 100 must be read; otherwise a scan that declined everything would pass.
      scanned += scanAgreesWithTheDocumentReader(text);
      texts.push_back(std::move(text));
    }
  }
  // Most random states are in the plain form (numbers such as 1e-320 and
  // escaped surrogates are not).
  EXPECT_GT(scanned, 100);

  // The fixed seed makes the edits the same on every run with the same texts.
  std::mt19937 random(11);
  // Made of JSON punctuation, digits, the letters of true, false and null, a control character and
  // bytes that break UTF-8, so an edit often lands close to valid JSON instead of being plain
  // noise.
  const std::string bytes = "{}[],:\"\\ 0123456789.-+eEtrufalsn\x01\x80\xC3\xff";
  for (int i = 0; i < 3000; ++i) {
    std::string text = texts[random() % texts.size()];
    // Makes one to three edits, each replacing, inserting or erasing a byte. The size is read
    // afresh for each edit because the last one may have changed it. A written state is far longer
    // than three bytes, so the divisor never reaches zero.
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      const std::size_t at = random() % text.size();
      const char byte = bytes[random() % bytes.size()];
      switch (random() % 3) {
        case 0: text[at] = byte; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
        default: text.erase(at, 1); break;
      }
    }
    // The result is dropped because declining a broken text is fine; a disagreement is recorded
    // inside the call. The loop then stops at the first failure, so the output shows one text and
    // not thousands.
    scanAgreesWithTheDocumentReader(text);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
