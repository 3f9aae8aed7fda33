/*
 * Tests reading and writing JSON through small records that supply their own readJson and
 * writeJson functions. The library finds these by argument-dependent lookup and calls them again
 * for nested records, lists and maps, adding a piece of path at each level, so an error names the
 * exact member. Strict decoding fails the whole record at the first fault, whereas the lenient get
 * turns a value of the wrong type into an absent one. The later tests send records out and back
 * and fix the exact text that is written.
 */
#include "Base/Json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Records shaped like the sidebar's, written the way the model's own decoders
// are meant to be written with these helpers.
namespace shapes {

// A tree through its own children. The defaulted comparison goes down the whole tree, which is
// what lets the round-trip tests compare complete layouts with one check.
struct Node {
  enum class Kind { tab, folder, split };
  std::string id;
  Kind kind = Kind::tab;
  std::string title;
  std::optional<std::string> url;
  std::vector<Node> children;
  bool operator==(const Node&) const = default;
};

struct RGB {
  double r = 0, g = 0, b = 0;
  bool operator==(const RGB&) const = default;
};

struct Space {
  std::string id;
  std::optional<RGB> color;
  bool dark = false;
  std::vector<Node> pinned;
  bool operator==(const Space&) const = default;
};

struct Profile {
  std::string key;
  bool operator==(const Profile&) const = default;
};

// The optional around the list of profiles has a meaning of its own: no list and an empty list are
// different states, and both must survive being saved.
struct Layout {
  std::map<std::string, std::vector<Node>> favoritesByProfile;
  std::vector<Space> spaces;
  std::optional<std::vector<Profile>> profiles;
  bool operator==(const Layout&) const = default;
};

struct Saved {
  int version = 1;
  std::set<std::string> collapsed;
  std::optional<std::map<std::string, base::Date>> lastActive;
  bool operator==(const Saved&) const = default;
};

// The pairs map the text to the value, and their order is also the order in which an error lists
// the accepted words.
base::Status readJson(const base::JsonValue& json, Node::Kind& kind) {
  using enum Node::Kind;
  return json.readEnum(kind, {{"tab", tab}, {"folder", folder}, {"split", split}});
}
nlohmann::json writeJson(Node::Kind kind) {
  // There is no default case, so a compiler can warn when a new kind is not handled here. The null
  // after the switch is reached only by a value outside the three enumerators.
  switch (kind) {
    case Node::Kind::tab:
      return "tab";
    case Node::Kind::folder:
      return "folder";
    case Node::Kind::split:
      return "split";
  }
  return nullptr;
}

// Fields are judged in the order of the chain, so with two faults the earlier read is the one
// named. Reading "children" comes back to this function for each element, which is how paths like
// children[1].kind arise.
base::Status readJson(const base::JsonValue& json, Node& node) {
  return json.fields()
      .read("id", node.id)
      .read("kind", node.kind)
      .read("title", node.title)
      .read("url", node.url)
      .read("children", node.children)
      .status();
}
// The url is left out when its optional is empty. The order of the calls does not show in the
// output, because the tree keeps its keys sorted.
nlohmann::json writeJson(const Node& node) {
  return base::JsonFieldWriter()
      .write("id", node.id)
      .write("kind", node.kind)
      .write("title", node.title)
      .write("url", node.url)
      .write("children", node.children)
      .json();
}

// The zeros in the struct do not make its members optional: a color without "b" is an error.
// Whether a member may be missing depends on std::optional in its type.
base::Status readJson(const base::JsonValue& json, RGB& rgb) {
  return json.fields().read("r", rgb.r).read("g", rgb.g).read("b", rgb.b).status();
}
nlohmann::json writeJson(const RGB& rgb) {
  return base::JsonFieldWriter().write("r", rgb.r).write("g", rgb.g).write("b", rgb.b).json();
}

base::Status readJson(const base::JsonValue& json, Space& space) {
  return json.fields()
      .read("id", space.id)
      .read("color", space.color)
      .read("dark", space.dark)
      .read("pinned", space.pinned)
      .status();
}
nlohmann::json writeJson(const Space& space) {
  return base::JsonFieldWriter()
      .write("id", space.id)
      .write("color", space.color)
      .write("dark", space.dark)
      .write("pinned", space.pinned)
      .json();
}

base::Status readJson(const base::JsonValue& json, Profile& profile) {
  return json.fields().read("key", profile.key).status();
}
nlohmann::json writeJson(const Profile& profile) {
  return base::JsonFieldWriter().write("key", profile.key).json();
}

// Since favoritesByProfile is read first, a text lacking it reports that name, whatever may be
// wrong in the spaces.
base::Status readJson(const base::JsonValue& json, Layout& layout) {
  return json.fields()
      .read("favoritesByProfile", layout.favoritesByProfile)
      .read("spaces", layout.spaces)
      .read("profiles", layout.profiles)
      .status();
}
nlohmann::json writeJson(const Layout& layout) {
  return base::JsonFieldWriter()
      .write("favoritesByProfile", layout.favoritesByProfile)
      .write("spaces", layout.spaces)
      .write("profiles", layout.profiles)
      .json();
}

// Only lastActive may be missing here. The set takes a JSON array, the map an object whose keys
// become the map's keys.
base::Status readJson(const base::JsonValue& json, Saved& saved) {
  return json.fields()
      .read("version", saved.version)
      .read("collapsed", saved.collapsed)
      .read("lastActive", saved.lastActive)
      .status();
}
nlohmann::json writeJson(const Saved& saved) {
  return base::JsonFieldWriter()
      .write("version", saved.version)
      .write("collapsed", saved.collapsed)
      .write("lastActive", saved.lastActive)
      .json();
}

}  // namespace shapes

namespace {

using base::JsonLimits;
using shapes::Layout;
using shapes::Node;

// The error of a strict decode, or "ok".
template <class T>
std::string decodeError(std::string_view text, const JsonLimits& limits = {}) {
  base::Result<T> result = base::decodeJson<T>(text, limits);
  return result.ok() ? "ok" : result.message();
}

// Depth 2 around "1" gives [[1]]. With nothing inside, the innermost pair is an empty array, which
// therefore has one array fewer around it than the depth says.
std::string nested(std::size_t depth, std::string_view inner) {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// A layout with one Space whose pinned node is given.
std::string layoutWithPinned(std::string_view node) {
  // The node is pasted in as raw text, so it may be malformed on purpose. A fault in it has a path
  // that starts with spaces[0].pinned[0].
  return R"({"favoritesByProfile":{},"spaces":[{"id":"s","dark":false,"pinned":[)" +
         std::string(node) + "]}]}";
}

TEST(JsonStrictReader, FailsTheWholeRecordAndNamesThePathOfTheFault) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {layoutWithPinned(R"({"id":"a","kind":"tab","title":"A","children":[]})"), "ok"},
      // Optional members may be missing or null; unknown members are ignored.
      {layoutWithPinned(R"({"id":"a","kind":"tab","title":"A","url":null,"children":[],"x":{}})"),
       "ok"},
      // A required member missing, or null, or of another type.
      {layoutWithPinned(R"({"id":"a","kind":"tab","title":"A"})"),
       "spaces[0].pinned[0].children: required member is missing"},
      {layoutWithPinned(R"({"id":"a","kind":"tab","title":null,"children":[]})"),
       "spaces[0].pinned[0].title: expected a string, got null"},
      {layoutWithPinned(R"({"id":"a","kind":"tab","title":"A","children":{}})"),
       "spaces[0].pinned[0].children: expected an array, got an object"},
      // An optional member present with the wrong type still fails.
      {layoutWithPinned(R"({"id":"a","kind":"tab","title":"A","url":7,"children":[]})"),
       "spaces[0].pinned[0].url: expected a string, got 7"},
      // Deep inside: the path goes through every array and record.
      {layoutWithPinned(
           R"({"id":"a","kind":"folder","title":"A","children":[
                {"id":"b","kind":"tab","title":"B","children":[]},
                {"id":"c","kind":"tub","title":"C","children":[]}]})"),
       R"(spaces[0].pinned[0].children[1].kind: expected one of "tab", "folder", "split", )"
       R"(got "tub")"},
      {layoutWithPinned(R"({"id":"a","kind":3,"title":"A","children":[]})"),
       R"(spaces[0].pinned[0].kind: expected one of "tab", "folder", "split", got 3)"},
      {R"({"favoritesByProfile":{},"spaces":[{"id":"s","dark":false,"pinned":[],)"
       R"("color":{"r":1,"g":0}}]})",
       "spaces[0].color.b: required member is missing"},
      {R"({"favoritesByProfile":{},"spaces":[{"id":"s","dark":"yes","pinned":[]}]})",
       "spaces[0].dark: expected true or false, got a string"},
      // Map keys name the path too, quoted when they are not plain names.
      {R"({"favoritesByProfile":{"Default":[{"id":1}]},"spaces":[]})",
       "favoritesByProfile.Default[0].id: expected a string, got 1"},
      {R"({"favoritesByProfile":{"a \"b\"\n":[{"id":1}]},"spaces":[]})",
       R"(favoritesByProfile["a \"b\"\u000a"][0].id: expected a string, got 1)"},
      {R"({"spaces":[]})", "favoritesByProfile: required member is missing"},
      {R"({"favoritesByProfile":{},"spaces":[],"profiles":[{"key":"Default"},{}]})",
       "profiles[1].key: required member is missing"},
      {"[]", "expected an object, got an array"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeError<Layout>(c.text), c.expected) << c.text;
}

TEST(JsonStrictReader, LongKeysInAPathAreShortened) {
  // Of the 100 letters the path keeps 64 and adds dots, which keeps the message short even when
  // the input brings a huge key. The shortened key is put in brackets and quotes although it is
  // made of plain letters.
  const std::string key(100, 'k');
  const std::string text = R"({"favoritesByProfile":{")" + key + R"(":3},"spaces":[]})";
  EXPECT_EQ(decodeError<Layout>(text),
            "favoritesByProfile[\"" + std::string(64, 'k') +
                "...\"]: expected an array, got 3");
}

TEST(JsonStrictReader, IntegersMustBeWholeAndInRange) {
  struct Case {
    std::string number;
    std::string asInt;    // int (32 bits)
    std::string asInt64;  // std::int64_t
    std::string asUint8;  // std::uint8_t
  };
  const std::string intRange = "expected a whole number from -2147483648 to 2147483647, got ";
  const std::string int64Range = "expected a whole number from -9223372036854775808 to "
                                 "9223372036854775807, got ";
  const std::string uint8Range = "expected a whole number from 0 to 255, got ";
  // What counts is the value and not the spelling, so 3.0 and 3e0 are whole numbers. The message
  // shows how a number was held: 9223372036854775808, one above the signed maximum, still appears
  // in digits as an unsigned integer, while 1e19 was read as a double and appears as 1e+19.
  const Case cases[] = {
      {"3", "3", "3", "3"},
      {"3.0", "3", "3", "3"},
      {"3e0", "3", "3", "3"},
      {"-0.0", "0", "0", "0"},
      {"3.5", "expected a whole number, got 3.5", "expected a whole number, got 3.5",
       "expected a whole number, got 3.5"},
      {"256", "256", "256", "expected a whole number from 0 to 255, got 256"},
      {"-1", "-1", "-1", "expected a whole number from 0 to 255, got -1"},
      {"2147483648", "expected a whole number from -2147483648 to 2147483647, got 2147483648",
       "2147483648", "expected a whole number from 0 to 255, got 2147483648"},
      {"9223372036854775807", "expected a whole number from -2147483648 to 2147483647, got "
                              "9223372036854775807",
       "9223372036854775807", "expected a whole number from 0 to 255, got 9223372036854775807"},
      {"-9223372036854775808", "expected a whole number from -2147483648 to 2147483647, got "
                               "-9223372036854775808",
       "-9223372036854775808", "expected a whole number from 0 to 255, got -9223372036854775808"},
      {"9223372036854775808", intRange + "9223372036854775808", int64Range +
       "9223372036854775808", uint8Range + "9223372036854775808"},
      {"1e19", intRange + "1e+19", int64Range + "1e+19", uint8Range + "1e+19"},
      {"\"3\"", "expected a whole number, got a string", "expected a whole number, got a string",
       "expected a whole number, got a string"},
      {"true", "expected a whole number, got true", "expected a whole number, got true",
       "expected a whole number, got true"},
  };
  // The second argument only supplies the type to read into, and thereby selects the readJson
  // overload. The text is parsed afresh for each type, and the result is either the number as text
  // or the error, so both fit in one table.
  auto read = [](const std::string& text, auto value) -> std::string {
    base::Result<base::JsonDocument> document = base::parseJson(text);
    if (!document) return document.message();
    base::Status status = readJson(document->root(), value);
    return status.ok() ? std::to_string(+value) : status.message();
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.number, int{}), c.asInt) << c.number;
    EXPECT_EQ(read(c.number, std::int64_t{}), c.asInt64) << c.number;
    EXPECT_EQ(read(c.number, std::uint8_t{}), c.asUint8) << c.number;
  }
  // Beyond 64 bits, or beyond a double, the text itself does not parse.
  EXPECT_FALSE(base::parseJson("123456789012345678901234567890").ok());
  // The largest double is about 1.8e308, so this would become infinity, which has no place in
  // JSON.
  EXPECT_FALSE(base::parseJson("1e400").ok());
  // An unsigned 64-bit field takes the whole unsigned range.
  EXPECT_EQ(base::decodeJson<std::uint64_t>("18446744073709551615").valueOr(0),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(decodeError<std::uint64_t>("-1"),
            "expected a whole number from 0 to 18446744073709551615, got -1");
}

TEST(JsonStrictReader, ADoubleTakesAnyJsonNumber) {
  EXPECT_EQ(base::decodeJson<double>("1").valueOr(0), 1.0);
  EXPECT_EQ(base::decodeJson<double>("-2.5e-3").valueOr(0), -0.0025);
  // A double cannot hold this integer exactly. Both the parsed text and the literal round to 2 to
  // the power 64, so they are equal.
  EXPECT_EQ(base::decodeJson<double>("18446744073709551615").valueOr(0), 18446744073709551615.0);
  EXPECT_EQ(decodeError<double>("null"), "expected a number, got null");
}

TEST(JsonStrictReader, NestingDeeperThanTheLimitFails) {
  // The depth of a value is the number of arrays and objects around it.
  const JsonLimits limits{.maxDepth = 5};
  const std::string tooDeep = "JSON nested more than 5 levels deep";
  // The 1 has exactly five arrays around it, which is still allowed. The sixth one in the next
  // check is too many.
  EXPECT_TRUE(base::parseJson(nested(5, "1"), limits).ok());
  EXPECT_EQ(base::parseJson(nested(6, "1"), limits).message(), tooDeep);
  EXPECT_TRUE(base::parseJson(nested(6, ""), limits).ok());  // the innermost [] sits in 5
  EXPECT_EQ(base::parseJson(nested(7, ""), limits).message(), tooDeep);
  EXPECT_TRUE(base::parseJson(R"({"a":{"b":{"c":{"d":{"e":1}}}}})", limits).ok());
  EXPECT_EQ(base::parseJson(R"({"a":{"b":{"c":{"d":{"e":{"f":1}}}}}})", limits).message(),
            tooDeep);
  // A bare number has nothing around it, so its depth is 0 and even the strictest limit lets it
  // through.
  EXPECT_TRUE(base::parseJson("7", JsonLimits{.maxDepth = 0}).ok());

  // The default holds hundreds of levels, and stops the rest.
  EXPECT_TRUE(base::parseJson(nested(512, "1")).ok());
  EXPECT_EQ(base::parseJson(nested(513, "1")).message(), "JSON nested more than 512 levels deep");
  // Nesting this deep has to come back as an ordinary error. A parser that recursed once for each
  // level without a limit could run out of stack.
  EXPECT_FALSE(base::parseJson(nested(100000, "1")).ok());
}

TEST(JsonStrictReader, ATextLongerThanTheLimitIsRefusedBeforeParsing) {
  const JsonLimits limits{.maxBytes = 10};
  EXPECT_TRUE(base::parseJson("[1,2,3,44]", limits).ok());  // exactly 10 bytes
  EXPECT_EQ(base::parseJson("[1,2,3,444]", limits).message(),
            "JSON text of 11 bytes is over the limit of 10 bytes");
  // The limits also reach the parser when a caller decodes straight into a type.
  EXPECT_EQ(decodeError<std::vector<int>>("[1,2,3,444]", limits),
            "JSON text of 11 bytes is over the limit of 10 bytes");
}

TEST(JsonStrictReader, TextThatIsNotJsonFailsWithoutThrowing) {
  // Besides broken syntax, the list holds a byte that is not UTF-8 and a NUL inside an array.
  // Reading refuses malformed UTF-8, whereas the writer replaces it with U+FFFD.
  const std::string texts[] = {"", "   ", "{", "[1,]", "nul", "{\"a\":1}x", "\"\xff\"",
                               "{'a':1}", "[1 2]", "\"unterminated", std::string("[\0]", 3)};
  for (const std::string& text : texts) {
    base::Result<base::JsonDocument> document = base::parseJson(text);
    ASSERT_FALSE(document.ok()) << text;
    // Finding the prefix at position 0 means that the message starts with it. What follows is the
    // parser's own wording and is deliberately left open.
    EXPECT_EQ(document.message().rfind("invalid JSON: ", 0), 0u) << document.message();
  }
}

// A text parsed where it lies reads only its own bytes: whatever the string's
// spare capacity still holds past the end (here the rest of a longer text)
// is never taken for part of it, and a text without the room is parsed too.
TEST(JsonStrictReader, ATextParsedInPlaceEndsAtItsSizeWhateverLiesBeyondIt) {
  struct Case {
    std::string whole;
    std::size_t kept;
    std::string expected;  // the top value's type, or the parse error
  };
  // Each text is cut to the given number of bytes while the rest stays behind it in memory. A
  // parser that ran on would accept the second case, since the remaining "2]}" completes the
  // object.
  const Case cases[] = {
      {R"({"a":[1,2]})", 11, "object"},
      {R"({"a":[1,2]})", 8, "invalid JSON"},   // {"a":[1, with 2]} beyond the end
      {"[1,2]", 4, "invalid JSON"},
      {"12345", 3, "number"},                 // 123, not 12345
      {"true", 3, "invalid JSON"},
      {"\"abcdef\"", 4, "invalid JSON"},      // an unterminated string
      {"[\"x\"]        ", 5, "array"},
  };
  auto describe = [](const base::Result<base::JsonDocument>& document) -> std::string {
    // The first 12 characters are exactly "invalid JSON", so the table does not depend on the
    // detail after them.
    if (!document) return document.message().substr(0, 12);
    switch (document->root().type()) {
      case base::JsonValue::Type::object:
        return "object";
      case base::JsonValue::Type::array:
        return "array";
      case base::JsonValue::Type::number:
        return "number";
      default:
        return "other";
    }
  };
  for (const Case& c : cases) {
    std::string text = c.whole;
    // Room is reserved before the cut, because shrinking a string keeps its capacity. The resize
    // only sets a terminator at the new end: cutting 12345 to 3 overwrites the 4, and the 5 still
    // lies behind it.
    text.reserve(c.whole.size() + base::jsonPadding);
    text.resize(c.kept);
    // Without this check the case could quietly fall back to the way taken by texts without spare
    // room and prove nothing about parsing in place.
    ASSERT_GE(text.capacity() - text.size(), base::jsonPadding);
    EXPECT_EQ(describe(base::parseJsonInPlace(text)), c.expected) << c.whole << " cut at " << c.kept;
    // This parses the same string a second time, so the parse in place must have left its content
    // usable.
    EXPECT_EQ(describe(base::parseJson(std::string_view(text))), c.expected) << c.whole;
    std::string tight(text);
    // Shrinking is only a request, and a short string keeps its inline buffer, so there may be a
    // little room left, but no longer what was reserved above.
    tight.shrink_to_fit();
    EXPECT_EQ(describe(base::parseJsonInPlace(tight)), c.expected) << c.whole << " without room";
  }
  // The number read is the text's own.
  std::string number = "12345";
  number.reserve(number.size() + base::jsonPadding);
  number.resize(3);
  auto document = base::parseJsonInPlace(number);
  ASSERT_TRUE(document) << document.message();
  EXPECT_EQ(document->root().as<int>(), 123);
}

TEST(JsonStrictReader, ReadsSetsMapsAndDates) {
  // The repeated "b" is not an error: the set simply keeps one. A negative date is accepted too.
  const auto saved = base::decodeJson<shapes::Saved>(
      R"({"version":1,"collapsed":["b","a","b"],"lastActive":{"t1":700000000.25,"t2":-5}})");
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(saved->collapsed, (std::set<std::string>{"a", "b"}));
  const std::map<std::string, base::Date> dates{{"t1", base::Date{700000000.25}},
                                                {"t2", base::Date{-5}}};
  EXPECT_EQ(saved->lastActive, dates);
  // The index is the position in the JSON array, not in the set being filled.
  EXPECT_EQ(decodeError<shapes::Saved>(R"({"version":1,"collapsed":["a",2]})"),
            "collapsed[1]: expected a string, got 2");
  EXPECT_EQ(decodeError<shapes::Saved>(R"({"version":1,"collapsed":[],"lastActive":{"t":"x"}})"),
            "lastActive.t: expected a number, got a string");
}

TEST(JsonStrictReader, ADocumentKeepsItsValuesWhenMoved) {
  base::Result<base::JsonDocument> parsed = base::parseJson(R"({"a":["x","y"]})");
  ASSERT_TRUE(parsed.ok());
  // Moving the document out of its result must not disturb what its values refer to: the strings
  // are read only after the move.
  base::JsonDocument document = std::move(parsed).value();
  EXPECT_EQ(document.root().get<std::vector<std::string>>("a"),
            (std::vector<std::string>{"x", "y"}));
}

TEST(JsonStrictReader, ForEachStopsAtTheFirstFailureAndNamesIt) {
  base::Result<base::JsonDocument> document =
      base::parseJson(R"({"rows":[{"n":1},{"n":2},{"n":"x"},{"n":4}]})");
  ASSERT_TRUE(document.ok());
  const std::optional<base::JsonValue> rows = document->root().member("rows");
  ASSERT_TRUE(rows);
  int sum = 0;
  base::Status status = rows->forEachElement([&](const base::JsonValue& row) {
    int n = 0;
    base::Status read = row.fields().read("n", n).status();
    // The sum is taken before the status is returned, so the failing row is visited as well, but
    // its n stays 0. That gives 1 + 2 + 0 = 3; had the loop gone on to the last row, the sum would
    // be 7.
    sum += n;
    return read;
  });
  // The row's own error only speaks of "n". The part rows[2] is put in front by the value that
  // runs the loop.
  EXPECT_EQ(status.message(), "rows[2].n: expected a whole number, got a string");
  EXPECT_EQ(sum, 3);
  EXPECT_EQ(document->root().forEachElement([](const base::JsonValue&) { return base::success(); })
                .message(),
            "expected an array, got an object");
}

TEST(JsonLenientReader, AValueOfTheWrongTypeCountsAsAbsent) {
  base::Result<base::JsonDocument> message = base::parseJsonObject(
      R"({"type":"updated","key":"k","url":3,"title":null,"empty":"","loading":"yes",
          "keys":["a",1],"good":["a","b"],"count":3.5,
          "bounds":{"left":1,"top":2.5,"width":"wide"}})");
  ASSERT_TRUE(message.ok()) << message.message();
  const base::JsonValue& json = message->root();
  EXPECT_EQ(json.get<std::string>("key"), "k");
  EXPECT_EQ(json.get<std::string>("url"), std::nullopt);
  EXPECT_EQ(json.get<std::string>("title"), std::nullopt);
  EXPECT_EQ(json.get<std::string>("missing"), std::nullopt);
  EXPECT_EQ(json.get<std::string>("empty"), "");
  EXPECT_EQ(json.get<bool>("loading"), std::nullopt);
  EXPECT_EQ(json.get<std::vector<std::string>>("keys"), std::nullopt);  // one bad element
  EXPECT_EQ(json.get<std::vector<std::string>>("good"), (std::vector<std::string>{"a", "b"}));
  // The number 3.5 is not whole, so it is absent as an int, yet the same member is present as a
  // double just below. Absence depends on the type asked for.
  EXPECT_EQ(json.get<int>("count"), std::nullopt);
  EXPECT_EQ(json.get<double>("count"), 3.5);
  // The bounds have no "id", which Node requires. The strict error of the record turns into an
  // empty optional and the reason is dropped.
  EXPECT_EQ(json.get<Node>("bounds"), std::nullopt);  // a record that fails is absent

  const std::optional<base::JsonValue> bounds = json.member("bounds");
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->get<double>("left"), 1.0);
  EXPECT_EQ(bounds->get<double>("top"), 2.5);
  EXPECT_EQ(bounds->get<double>("width"), std::nullopt);
  EXPECT_EQ(bounds->get<double>("height"), std::nullopt);

  // Asking a value that is not an object for members gives nothing.
  const std::optional<base::JsonValue> key = json.member("key");
  ASSERT_TRUE(key);
  // A string has no members, and asking for one is not an error, so lookups can be chained without
  // testing the type first.
  EXPECT_EQ(key->member("x"), std::nullopt);
  EXPECT_EQ(key->get<std::string>("x"), std::nullopt);
  EXPECT_EQ(key->as<std::string>(), "k");
  EXPECT_TRUE(json.member("title").has_value());  // null is present, not missing
}

TEST(JsonStrictReader, TheFirstOfARepeatedKeyCounts) {
  EXPECT_EQ(base::parseJson(R"({"a":1,"a":2})").value().root().get<int>("a"), 1);
  EXPECT_EQ((base::decodeJson<std::map<std::string, int>>(R"({"a":1,"a":2})").valueOr({})),
            (std::map<std::string, int>{{"a", 1}}));
  // In a map the repeated value is not kept, but it is still checked, so a wrong type there fails.
  // In a record the later member is not looked at, as the cases for Wide show.
  EXPECT_EQ((decodeError<std::map<std::string, int>>(R"({"a":1,"a":"x"})")),
            "a: expected a whole number, got a string");
}

// A record of many fields, more than are taken in one pass over the members,
// with one key named twice in the chain.
struct Wide {
  std::string first;
  int second = 0;
  std::optional<std::string> third;
  std::vector<int> fields;
  // Filled from the same member as the first field, which checks that one key can serve two reads
  // of a chain.
  std::string again;
};

base::Status readJson(const base::JsonValue& json, Wide& wide) {
  // The reader is held in a variable so that a loop can add fields to the chain. The first error
  // is kept through all of it and comes out of the final status.
  base::JsonFieldReader reader = json.fields();
  reader.read("first", wide.first).read("second", wide.second).read("third", wide.third);
  // The list gets its full size before the loop. Growing it while fields are read could move its
  // elements and leave the references already given to the reader dangling.
  wide.fields.assign(12, 0);
  for (std::size_t i = 0; i < wide.fields.size(); ++i) {
    // The one-letter keys are views into a string literal, so they remain valid after the
    // statement that made them.
    reader.read(std::string_view("abcdefghijkl").substr(i, 1), wide.fields[i]);
  }
  return reader.read("first", wide.again).status();
}

std::string describe(std::string_view text) {
  base::Result<Wide> wide = base::decodeJson<Wide>(text);
  if (!wide.ok()) return wide.message();
  // Puts the whole record on one line, with "-" for a missing third, so that a single string
  // comparison covers every field: "x 2 t x" and then the twelve numbers.
  std::string out = wide->first + " " + std::to_string(wide->second) + " " +
                    wide->third.value_or("-") + " " + wide->again;
  for (int field : wide->fields) out += " " + std::to_string(field);
  return out;
}

TEST(JsonStrictReader, ReadsARecordAlikeWhateverOrderItsMembersComeIn) {
  const std::string letters =
      R"("a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12)";
  const std::string reversed =
      R"("l":12,"k":11,"j":10,"i":9,"h":8,"g":7,"f":6,"e":5,"d":4,"c":3,"b":2,"a":1)";
  const std::string all = " 1 2 3 4 5 6 7 8 9 10 11 12";
  struct Case {
    std::string text;
    std::string expected;
  };
  // Cutting letters to 60 characters drops exactly "k" and "l": nine members of 6 characters make
  // 54, and "j":10 takes the last 6. No comma is left at the end, so the text stays valid JSON and
  // "k" is the first field found missing.
  const Case cases[] = {
      {R"({"first":"x","second":2,"third":"t",)" + letters + "}", "x 2 t x" + all},
      {"{" + reversed + R"(,"third":"t","second":2,"first":"x"})", "x 2 t x" + all},
      // Unknown members anywhere; an optional one missing or null.
      {R"({"z":[{}],"first":"x",)" + letters + R"(,"y":null,"second":2})", "x 2 - x" + all},
      {R"({"third":null,"first":"x","second":2,)" + letters + "}", "x 2 - x" + all},
      // A repeated key: the first counts, and the later one is not looked at.
      {R"({"first":"x","second":2,"first":"y","second":"bad",)" + letters + "}",
       "x 2 - x" + all},
      {R"({"second":"bad","first":"x","second":2,)" + letters + "}",
       "second: expected a whole number, got a string"},
      // Two faults: the first field of the chain that fails is named, where
      // ever its member stands, and a missing field counts in its place.
      {R"({"l":"late","first":"x","second":"early",)" + letters.substr(0, 60) + "}",
       "second: expected a whole number, got a string"},
      {"{" + reversed + R"(,"second":"bad"})", "first: required member is missing"},
      {R"({"first":"x","second":2,"third":5,)" + letters + "}",
       "third: expected a string, got 5"},
      {R"({"first":"x","second":2,)" + letters.substr(0, 60) + "}",
       "k: required member is missing"},
      {R"({"first":"x","second":2,"f":"six",)" + letters + "}",
       "f: expected a whole number, got a string"},
      {"[]", "expected an object, got an array"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.text), c.expected) << c.text;
}

TEST(JsonLenientReader, FailsOnlyOnTextThatIsNotAnObject) {
  // Being an object is all that is asked at this point. Whether the members fit is decided one by
  // one when they are read.
  EXPECT_TRUE(base::parseJsonObject("{}").ok());
  EXPECT_EQ(base::parseJsonObject("[]").message(), "expected an object, got an array");
  EXPECT_EQ(base::parseJsonObject("\"x\"").message(), "expected an object, got a string");
  EXPECT_EQ(base::parseJsonObject("").message().rfind("invalid JSON", 0), 0u);
  EXPECT_EQ(base::parseJsonObject("{\"a\":1}", JsonLimits{.maxBytes = 3}).message(),
            "JSON text of 7 bytes is over the limit of 3 bytes");
}

// Collects the awkward values for the round trips: a color part of one third, which needs all its
// digits to read back equal, nodes with and without a url, a profile with an empty list and a
// space without a color. The profiles stay unset, so that a test can choose their state.
Layout sampleLayout() {
  Node tab{.id = "t1", .kind = Node::Kind::tab, .title = "Tab", .url = "https://example.org/"};
  Node bare{.id = "t2", .kind = Node::Kind::tab, .title = ""};
  Node folder{.id = "f", .kind = Node::Kind::folder, .title = "Folder", .children = {tab, bare}};
  Layout layout;
  layout.favoritesByProfile = {{"Default", {tab}}, {"Safari", {}}};
  layout.spaces = {shapes::Space{.id = "s1", .color = shapes::RGB{0.1, 0.2, 1.0 / 3}, .dark = true,
                                 .pinned = {folder}},
                   shapes::Space{.id = "s2"}};
  return layout;
}

TEST(JsonRoundTrip, KeepsAbsentAndEmptyApart) {
  for (const std::optional<std::vector<shapes::Profile>>& profiles :
       {std::optional<std::vector<shapes::Profile>>{},
        std::optional<std::vector<shapes::Profile>>{std::vector<shapes::Profile>{}},
        std::optional<std::vector<shapes::Profile>>{{{"Default"}, {"Safari"}}}}) {
    Layout layout = sampleLayout();
    layout.profiles = profiles;
    const base::Result<std::string> text = base::encodeJson(layout);
    ASSERT_TRUE(text.ok()) << text.message();
    // The member has to appear exactly when the optional holds a list, even an empty one. If an
    // empty list were left out, it would come back as absent.
    EXPECT_EQ(text->find("\"profiles\"") != std::string::npos, profiles.has_value()) << *text;
    const base::Result<Layout> back = base::decodeJson<Layout>(*text);
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(*back, layout);
  }
}

TEST(JsonRoundTrip, LeavesAbsentOptionalsOutAndWritesEmptyLists) {
  const Node bare{.id = "t2", .kind = Node::Kind::tab, .title = ""};
  // The keys come out in alphabetical order, not in the order in which writeJson names them, since
  // this record is written through the tree.
  EXPECT_EQ(base::encodeJson(bare).valueOr("?"),
            R"({"children":[],"id":"t2","kind":"tab","title":""})");
  EXPECT_EQ(base::encodeJson(shapes::Space{.id = "s"}).valueOr("?"),
            R"({"dark":false,"id":"s","pinned":[]})");
  // An optional inside a list has no member to leave out: it is null there.
  EXPECT_EQ(base::encodeJson(std::vector<std::optional<int>>{1, std::nullopt}).valueOr("?"),
            "[1,null]");
  EXPECT_EQ(base::decodeJson<std::vector<std::optional<int>>>("[1,null]").valueOr({}),
            (std::vector<std::optional<int>>{1, std::nullopt}));
}

TEST(JsonRoundTrip, DatesAreSecondsSince2001WithFraction) {
  const base::Date dates[] = {base::Date{0}, base::Date{700000000.123456},
                              base::Date{-978307200.5}, base::Date{1e-9},
                              base::Date::fromUnix(1700000000.75)};
  for (const base::Date& date : dates) {
    const base::Result<std::string> text = base::encodeJson(date);
    ASSERT_TRUE(text.ok());
    // The comparison is exact, so the text must carry enough digits to restore the same double.
    // The fallback of 42 is none of the dates tested, so a failed decode cannot pass unnoticed.
    EXPECT_EQ(base::decodeJson<base::Date>(*text).valueOr(base::Date{42}), date) << *text;
  }
  EXPECT_EQ(base::encodeJson(base::Date{694224000.5}).valueOr("?"), "694224000.5");
  // A date without a fraction is read from a JSON integer just as well.
  EXPECT_EQ(base::decodeJson<base::Date>("694224000").valueOr(base::Date{}).sinceReference,
            694224000.0);
  EXPECT_EQ(decodeError<base::Date>("\"2023-01-01\""), "expected a number, got a string");

  shapes::Saved saved;
  saved.collapsed = {"f2", "f1"};
  saved.lastActive = std::map<std::string, base::Date>{{"t", base::Date{12.5}}};
  EXPECT_EQ(base::encodeJson(saved).valueOr("?"),
            R"({"collapsed":["f1","f2"],"lastActive":{"t":12.5},"version":1})");
  // A failure in either direction ends in a default Saved, which differs from the filled one, so
  // the comparison catches it.
  EXPECT_EQ(base::decodeJson<shapes::Saved>(base::encodeJson(saved).valueOr("")).valueOr({}),
            saved);
}

TEST(JsonWriter, RefusesNumbersThatAreNotFiniteAndSaysWhere) {
  Layout layout = sampleLayout();
  // Left to itself, the nlohmann writer turns a NaN into null. The value would be lost without a
  // word, so the encoder has to refuse it.
  layout.spaces[0].color->g = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(base::encodeJson(layout).message(),
            "spaces[0].color.g: a number that is not finite has no JSON form");
  EXPECT_EQ(base::encodeJson(layout, base::JsonStyle::pretty).message(),
            "spaces[0].color.g: a number that is not finite has no JSON form");
  // A value at the top has no path, so the message starts directly with the reason.
  EXPECT_EQ(base::encodeJson(std::numeric_limits<double>::infinity()).message(),
            "a number that is not finite has no JSON form");
  // The key contains a space and is therefore quoted in brackets, followed by the index of the bad
  // element.
  EXPECT_EQ(base::encodeJson(std::map<std::string, std::vector<double>>{
                                 {"a b", {1, -std::numeric_limits<double>::infinity()}}})
                .message(),
            "[\"a b\"][1]: a number that is not finite has no JSON form");
  EXPECT_EQ(base::encodeJson(base::Date{std::nan("")}).message(),
            "a number that is not finite has no JSON form");
}

TEST(JsonWriter, PrettyAndCompactOutputHaveSortedKeys) {
  // This type keeps its members sorted by bytes, which puts capitals before small letters: "Beta"
  // comes first, then "alpha" and "beta". The order of the assignments below does not matter.
  nlohmann::json json = nlohmann::json::object();
  json["zeta"] = 1;
  json["beta"] = nlohmann::json::array({true, nullptr, "x/y"});
  json["Beta"] = base::JsonFieldWriter().write("b", 2.5).write("a", "é").json();
  json["alpha"] = nlohmann::json::object();
  EXPECT_EQ(base::dumpJson(json).valueOr("?"),
            R"({"Beta":{"a":"é","b":2.5},"alpha":{},"beta":[true,null,"x/y"],"zeta":1})");
  // Pretty output indents by two spaces, keeps an empty object on one line and has no newline at
  // the end.
  EXPECT_EQ(base::dumpJson(json, base::JsonStyle::pretty).valueOr("?"),
            "{\n"
            "  \"Beta\": {\n"
            "    \"a\": \"é\",\n"
            "    \"b\": 2.5\n"
            "  },\n"
            "  \"alpha\": {},\n"
            "  \"beta\": [\n"
            "    true,\n"
            "    null,\n"
            "    \"x/y\"\n"
            "  ],\n"
            "  \"zeta\": 1\n"
            "}");
}

// A char pointer converts to bool by a standard conversion, which C++ prefers to building a
// string, so a careless set of overloads would write "ping" as true. The unsigned maximum likewise
// has to keep its type, or it would come out as -1.
TEST(JsonWriter, WritesTextAsItsTypeAndBadUtf8AsReplacement) {
  // A string literal is text, never a boolean.
  EXPECT_EQ(base::encodeJson(base::JsonFieldWriter()
                                 .write("type", "ping")
                                 .write("s", std::string("a\x01\"b"))
                                 .write("v", std::string_view("v"))
                                 .write("n", std::uint64_t{18446744073709551615u})
                                 .write("yes", true)
                                 .json())
                .valueOr("?"),
            R"({"n":18446744073709551615,"s":"a\u0001\"b","type":"ping","v":"v","yes":true})");
  EXPECT_EQ(base::encodeJson(std::string("ok\xff")).valueOr("?"), "\"ok\xEF\xBF\xBD\"");
}

}  // namespace
