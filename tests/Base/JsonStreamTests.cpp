/*
 * Compares the streaming JSON writer with the nlohmann tree writer, which serves as the reference
 * for strings and numbers, byte for byte. Fixed cases spell out the expected text, while
 * exhaustive and seeded random inputs look for differences between the two. The second half uses a
 * record that has both a tree form and a stream form, to check that compact encoding keeps the
 * written order, that pretty encoding sorts its keys, and that a number that is not finite fails
 * with its path.
 */
#include "Base/JsonStream.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Json.hpp"

namespace {

// What the tree writer makes of a string: the reference for the stream.
std::string treeText(const std::string& text) {
  // The arguments ask for compact output that leaves valid UTF-8 unescaped and turns malformed
  // bytes into U+FFFD. With the library's default handler, malformed text would throw instead.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string streamText(const std::string& text) {
  std::string out;
  base::appendJsonString(out, text);
  return out;
}

TEST(JsonStream, EscapesStringsExactlyAsTheTreeWriterDoes) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", R"("")"},
      {"plain https://x.org/a?b=c", R"("plain https://x.org/a?b=c")"},
      {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80\""},
      {"ok\xff", "\"ok" + fffd + "\""},
      {"\x80x", "\"" + fffd + "x\""},
      {"\xC3", "\"" + fffd + "\""},                          // cut short at the end
      {"\xE2\x80x", "\"" + fffd + "x\""},                    // cut short, then ASCII
      {"\xE2\x80\xC3\xA9", "\"" + fffd + "\xC3\xA9\""},      // cut short by a new sequence
      {"\xC0\xAF", "\"" + fffd + fffd + "\""},               // overlong
      {"\xE0\x80\xAF", "\"" + fffd + fffd + fffd + "\""},    // overlong
      {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},    // surrogate
      {"\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},  // above U+10FFFF
      {"\xF0\x9F\x98", "\"" + fffd + "\""},
      {"\xF8\x88\x80\x80\x80", "\"" + fffd + fffd + fffd + fffd + fffd + "\""},
  };
  for (const auto& c : cases) {
    // The literal is checked besides the reference, so a change in the library's own behaviour
    // shows up as well.
    EXPECT_EQ(streamText(c.text), c.expected) << testing::PrintToString(c.text);
    EXPECT_EQ(streamText(c.text), treeText(c.text)) << testing::PrintToString(c.text);
  }
  // Every single byte and every pair of bytes after a lead byte.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // The final 'z' shows where decoding resumes: a broken sequence must not swallow the plain
      // byte after it.
      const std::string text = {static_cast<char>(a), static_cast<char>(b), 'z'};
      ASSERT_EQ(streamText(text), treeText(text)) << a << " " << b;
    }
  }
}

// Longer strings, where plain bytes are skipped eight at a time: every
// byte that needs care at every place of a word, and random mixtures.
TEST(JsonStream, EscapesLongStringsExactlyAsTheTreeWriterDoes) {
  // These 24 letters make three whole words of eight, so the special byte visits each place in a
  // first, a middle and a last word.
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = static_cast<char>(byte);
      ASSERT_EQ(streamText(text), treeText(text)) << byte << " at " << at;
    }
  }
  // Bytes are drawn from here one by one, so pieces of multi-byte sequences mostly turn up broken,
  // next to characters that need an escape.
  const std::string alphabet = std::string("aZ09 /:?=&\"\\\x7f\x01\x1f\n", 16) +
                               "\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80\xED\xA0\xF4\x90\xC0\xFF\x80\xBF";
  // The fixed seed gives the same strings on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 0 to 39, that is from no full word up to four words and a tail of seven
    // bytes.
    std::string text(random() % 40, ' ');
    for (char& c : text) {
      // Mostly plain, so that long plain runs meet the rare bytes.
      c = random() % 4 != 0 ? plain[random() % plain.size()] : alphabet[random() % alphabet.size()];
    }
    ASSERT_EQ(streamText(text), treeText(text)) << testing::PrintToString(text);
  }
}

TEST(JsonStream, SeparatesMembersAndElementsInNestedValues) {
  // The caller never asks for a comma. The stream has to work out from its position where one
  // belongs, also after a nested value has closed and around empty arrays and objects.
  base::JsonStream out;
  out.beginObject();
  out.key("a");
  out.beginArray();
  out.value(std::int64_t{1});
  out.beginObject();
  out.key("b");
  out.null();
  out.endObject();
  out.beginArray();
  out.endArray();
  out.value("s");
  out.endArray();
  out.key("c");
  out.beginObject();
  out.endObject();
  out.key("d");
  out.value(true);
  out.endObject();
  EXPECT_FALSE(out.failed());
  EXPECT_EQ(out.text(), R"({"a":[1,{"b":null},[],"s"],"c":{},"d":true})");
}

TEST(JsonStream, WritesNumbersAsTheTreeWriterDoes) {
  for (double number : {0.0, -0.0, 1.0, 0.1, -2.5, 1e20, 1e-9, 694224000.5,
                        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
    base::JsonStream out;
    out.value(number);
    EXPECT_EQ(out.text(), nlohmann::json(number).dump());
  }
  // Any finite bit pattern, and the text reads back to the same bits.
  std::mt19937_64 random(11);
  for (int round = 0; round < 100000; ++round) {
    const std::uint64_t bits = random();
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    // Random bits give an exponent of all ones about once in 2048 draws, which means NaN or
    // infinity; those have no text to compare.
    if (!std::isfinite(number)) continue;
    base::JsonStream out;
    out.value(number);
    ASSERT_EQ(out.text(), nlohmann::json(number).dump()) << bits;
    // Comparing bits instead of values also tells -0.0 from 0.0, which compare equal as doubles.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(std::strtod(out.text().c_str(), nullptr)), bits) << out.text();
  }
  base::JsonStream out;
  out.beginArray();
  // A detour through double would alter the unsigned maximum, since a double holds only 53
  // significant bits.
  out.value(std::numeric_limits<std::int64_t>::min());
  out.value(std::numeric_limits<std::uint64_t>::max());
  out.endArray();
  EXPECT_EQ(out.text(), "[-9223372036854775808,18446744073709551615]");
}

TEST(JsonStream, RefusesNumbersThatAreNotFinite) {
  for (double number : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()}) {
    base::JsonStream out;
    out.beginArray();
    out.value(number);
    out.endArray();
    // The failure is remembered: closing the array afterwards does not clear it, so one check at
    // the end is enough.
    EXPECT_TRUE(out.failed());
  }
  base::JsonStream out;
  // A ready-made tree handed to the stream is searched as well, down to its elements.
  out.value(nlohmann::json::array({1.0, std::nan("")}));
  EXPECT_TRUE(out.failed());
}

}  // namespace

namespace streamed {

// A record with both forms, as the model types have.
struct Item {
  std::string name;
  std::optional<double> weight;
  std::vector<int> counts;
  bool operator==(const Item&) const = default;
};

base::Status readJson(const base::JsonValue& json, Item& item) {
  return json.fields().read("name", item.name).read("weight", item.weight).read("counts", item.counts).status();
}

// Both writers share this one list of fields, so the names and their order cannot drift apart
// between the tree form and the stream form.
template <class Writer>
void writeItemFields(Writer& writer, const Item& item) {
  writer.write("name", item.name).write("weight", item.weight).write("counts", item.counts);
}

nlohmann::json writeJson(const Item& item) {
  base::JsonFieldWriter writer;
  writeItemFields(writer, item);
  return std::move(writer).json();
}

// The library finds this overload by argument-dependent lookup, so it must stand in Item's
// namespace. The call to end completes the object once the fields are written.
void writeJson(base::JsonStream& out, const Item& item) {
  base::JsonStreamFields writer(out);
  writeItemFields(writer, item);
  writer.end();
}

}  // namespace streamed

namespace {

TEST(JsonStream, CompactEncodingStreamsInWrittenOrderAndRoundTrips) {
  const std::vector<streamed::Item> items = {
      {.name = "a\"\n\xff", .weight = 2.5, .counts = {1, 2}},
      {.name = "", .weight = std::nullopt, .counts = {}},
  };
  const base::Result<std::string> text = base::encodeJson(items);
  ASSERT_TRUE(text.ok()) << text.message();
  // The members keep the order of writeItemFields, name before counts, and the second record has
  // no "weight" at all because its optional is empty.
  EXPECT_EQ(*text, "[{\"name\":\"a\\\"\\n\xEF\xBF\xBD\",\"weight\":2.5,\"counts\":[1,2]},"
                   "{\"name\":\"\",\"counts\":[]}]");
  std::vector<streamed::Item> expected = items;
  // The round trip is not exact for malformed text: the byte 0xff was written as U+FFFD and is
  // read back as that.
  expected[0].name = "a\"\n\xEF\xBF\xBD";
  EXPECT_EQ(base::decodeJson<std::vector<streamed::Item>>(*text).valueOr({}), expected);
  // Pretty text still goes through the tree, with sorted keys.
  EXPECT_EQ(base::encodeJson(items[1], base::JsonStyle::pretty).valueOr("?"),
            "{\n  \"counts\": [],\n  \"name\": \"\"\n}");
}

TEST(JsonStream, AppendingKeepsWhatTheBufferHeldAndItsMemory) {
  const std::vector<streamed::Item> items = {{.name = "a", .weight = 0.5, .counts = {1}}};
  std::string buffer;
  buffer.reserve(4096);
  const char* memory = buffer.data();
  buffer = "prefix";
  ASSERT_TRUE(base::appendJson(buffer, items));
  EXPECT_EQ(buffer, R"(prefix[{"name":"a","weight":0.5,"counts":[1]}])");
  // The same address shows that the text was added within the reserved 4096 bytes, without moving
  // to another buffer.
  EXPECT_EQ(buffer.data(), memory);

  // A failure leaves the buffer as it was.
  const std::vector<streamed::Item> bad = {{.name = "b", .weight = std::nan("")}};
  EXPECT_EQ(base::appendJson(buffer, bad).message(), "[0].weight: a number that is not finite has no JSON form");
  // The bracket and the name come before the bad weight and may already have been appended, so a
  // failure has to take them back.
  EXPECT_EQ(buffer, R"(prefix[{"name":"a","weight":0.5,"counts":[1]}])");
}

TEST(JsonStream, CompactEncodingRefusesNumbersThatAreNotFiniteAndSaysWhere) {
  const std::vector<streamed::Item> items = {{.name = "a"}, {.name = "b", .weight = std::nan("")}};
  EXPECT_EQ(base::encodeJson(items).message(), "[1].weight: a number that is not finite has no JSON form");
}

}  // namespace
