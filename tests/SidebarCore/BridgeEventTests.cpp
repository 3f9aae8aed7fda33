/*
 * Checks how a BridgeEvent is read from a JSON object and how strict that reading is for each
 * member. The decode helper parses the text and hands its root to BridgeEvent::fromJson. A table
 * then compares the outcome: an event or nothing, and a RefusedInput if an unusable page key was
 * the cause. Further tests cover the reading of a rectangle by itself and the browser name taken
 * out of a hello.
 */
#include "SidebarCore/BridgeEvent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Json.hpp"
#include "Support/BrowserInput.hpp"

using namespace sidebar;
using E = BridgeEvent;

namespace {

using testsupport::pageKey;

// Text that is not a JSON object is a mistake in the test's own table, so it is reported as a
// failure and not mistaken for a message that rightly yields no event.
std::optional<BridgeEvent> decode(const std::string& text, std::optional<RefusedInput>* refused) {
  auto document = base::parseJsonObject(text);
  if (!document) {
    ADD_FAILURE() << text << ": " << document.message();
    return std::nullopt;
  }
  return BridgeEvent::fromJson(document->root(), refused);
}

struct EventCase {
  std::string name;
  std::string json;
  // std::nullopt means that the message must yield no event at all.
  std::optional<BridgeEvent> event;
  // The key that spoiled the event, when one did.
  std::optional<std::string> refusedKey = std::nullopt;
};

// Page keys have the strictest rule. A key that is missing or not a string drops live, closed,
// moved and adopted without a refusal. A string that is empty, 129 characters long or holds a
// control character drops the event and is reported. Optional keys differ in the same way: an
// openerKey of false reads as absent, but an empty one spoils the whole adopted event.
class BridgeEventDecoding : public ::testing::TestWithParam<EventCase> {};

// refused starts out empty, so an entry without refusedKey also proves that fromJson reported
// nothing. liveNumericKey is such a case: no event and no refusal.
TEST_P(BridgeEventDecoding, ReadsEachMemberByItsOwnRule) {
  std::optional<RefusedInput> refused;
  EXPECT_EQ(decode(GetParam().json, &refused), GetParam().event) << GetParam().json;
  std::optional<RefusedInput> expected;
  if (GetParam().refusedKey) expected = RefusedInput{RefusedInput::Kind::pageKey, *GetParam().refusedKey};
  EXPECT_EQ(refused, expected) << GetParam().json;
}

// The same rectangle as a value and as the JSON that must decode to it; change the two together.
const base::Rect frame{10, 20, 800, 600};
const std::string frameJson = R"({"left":10,"top":20,"width":800,"height":600})";

// What a bad member costs depends on the event. A url, title or loading of the wrong type reads as
// not given, and updated survives. Bad bounds, such as a width of 0, drop moved, while active and
// startup are delivered without a rect. One number among the keys of minimized empties the list
// but keeps the event. The type must match in case, so Hello is unknown.
INSTANTIATE_TEST_SUITE_P(
    EveryCase, BridgeEventDecoding,
    ::testing::Values(
        EventCase{"helloBare", R"({"type":"hello"})", E{E::Hello{"unknown"}}},
        EventCase{"helloWithVersion", R"({"type":"hello","browser":"Chrome","version":"126.0","profile":"x"})",
                  E{E::Hello{"Chrome 126.0"}}},
        EventCase{"helloVersionOnly", R"({"type":"hello","version":"1.2"})", E{E::Hello{"unknown 1.2"}}},
        EventCase{"helloEmptyVersion", R"({"type":"hello","browser":"Chrome","version":""})", E{E::Hello{"Chrome "}}},
        EventCase{"helloWrongTypes", R"({"type":"hello","browser":7,"version":null})", E{E::Hello{"unknown"}}},
        EventCase{"live", R"({"type":"live","key":"k"})", E{E::Live{pageKey("k")}}},
        EventCase{"liveEmptyKey", R"({"type":"live","key":""})", std::nullopt, ""},
        EventCase{"focusedControlKey", R"({"type":"focused","key":"a\nb"})", std::nullopt, "a\nb"},
        EventCase{"updatedLongKey", R"({"type":"updated","key":")" + std::string(129, 'k') + "\"}",
                  std::nullopt, std::string(129, 'k')},
        EventCase{"minimizedUnusableKey", R"({"type":"minimized","keys":["a","\u0085"]})", std::nullopt,
                  "\xc2\x85"},
        EventCase{"adoptedUnusableOpener", R"({"type":"adopted","key":"n","openerKey":""})", std::nullopt, ""},
        EventCase{"errorUnusableKey", R"({"type":"error","key":"\u0007","message":"m"})", std::nullopt, "\a"},
        EventCase{"liveWithoutKey", R"({"type":"live"})", std::nullopt},
        EventCase{"liveNumericKey", R"({"type":"live","key":12})", std::nullopt},
        EventCase{"updatedBare", R"({"type":"updated","key":"k"})", E{E::Updated{pageKey("k"), std::nullopt, std::nullopt, false}}},
        EventCase{"updatedFull", R"({"type":"updated","key":"k","url":"https://a/","title":"A","loading":true})",
                  E{E::Updated{pageKey("k"), "https://a/", "A", true}}},
        EventCase{"updatedWrongTypes", R"({"type":"updated","key":"k","url":1,"title":["A"],"loading":"yes"})",
                  E{E::Updated{pageKey("k"), std::nullopt, std::nullopt, false}}},
        EventCase{"closed", R"({"type":"closed","key":"k"})", E{E::Closed{pageKey("k")}}},
        EventCase{"closedNullKey", R"({"type":"closed","key":null})", std::nullopt},
        EventCase{"focused", R"({"type":"focused","key":"k"})", E{E::Focused{pageKey("k")}}},
        EventCase{"blurred", R"({"type":"blurred","key":5})", E{E::Blurred{}}},
        EventCase{"minimized", R"({"type":"minimized","keys":["a","b"]})", E{E::Minimized{{pageKey("a"), pageKey("b")}}}},
        EventCase{"minimizedMixed", R"({"type":"minimized","keys":["a",1]})", E{E::Minimized{}}},
        EventCase{"minimizedMissing", R"({"type":"minimized"})", E{E::Minimized{}}},
        EventCase{"minimizedNotArray", R"({"type":"minimized","keys":"a"})", E{E::Minimized{}}},
        EventCase{"activeWithBounds", R"({"type":"active","bounds":)" + frameJson + "}", E{E::Active{frame}}},
        EventCase{"activeWithoutBounds", R"({"type":"active"})", E{E::Active{}}},
        EventCase{"activeZeroWidth", R"({"type":"active","bounds":{"left":1,"top":2,"width":0,"height":5}})", E{E::Active{}}},
        EventCase{"startup", R"({"type":"startup","bounds":)" + frameJson + "}", E{E::Startup{frame}}},
        EventCase{"startupBadBounds", R"({"type":"startup","bounds":[1,2,3,4]})", E{E::Startup{}}},
        EventCase{"moved", R"({"type":"moved","key":"k","bounds":)" + frameJson + "}", E{E::Moved{pageKey("k"), frame}}},
        EventCase{"movedFractionsAndNegatives",
                  R"({"type":"moved","key":"k","bounds":{"left":-1280.5,"top":-3,"width":0.25,"height":1e3}})",
                  E{E::Moved{pageKey("k"), base::Rect{-1280.5, -3, 0.25, 1000}}}},
        EventCase{"movedZeroWidth", R"({"type":"moved","key":"k","bounds":{"left":1,"top":2,"width":0,"height":5}})",
                  std::nullopt},
        EventCase{"movedNegativeHeight",
                  R"({"type":"moved","key":"k","bounds":{"left":1,"top":2,"width":3,"height":-5}})", std::nullopt},
        EventCase{"movedMissingHeight", R"({"type":"moved","key":"k","bounds":{"left":1,"top":2,"width":3}})",
                  std::nullopt},
        EventCase{"movedTextNumber",
                  R"({"type":"moved","key":"k","bounds":{"left":"1","top":2,"width":3,"height":4}})", std::nullopt},
        EventCase{"movedWithoutKey", R"({"type":"moved","bounds":)" + frameJson + "}", std::nullopt},
        EventCase{"adopted", R"({"type":"adopted","key":"n","openerKey":"o","url":"https://a/","title":"A"})",
                  E{E::Adopted{pageKey("n"), pageKey("o"), "https://a/", "A"}}},
        EventCase{"adoptedBare", R"({"type":"adopted","key":"n","openerKey":false})", E{E::Adopted{pageKey("n")}}},
        EventCase{"adoptedWithoutKey", R"({"type":"adopted","url":"https://a/"})", std::nullopt},
        EventCase{"errorBare", R"({"type":"error"})", E{E::Error{std::nullopt, ""}}},
        EventCase{"errorFull", R"({"type":"error","key":"k","message":"no window"})", E{E::Error{pageKey("k"), "no window"}}},
        EventCase{"typeInOtherCase", R"({"type":"Hello"})", std::nullopt},
        EventCase{"typeNumber", R"({"type":1})", std::nullopt},
        EventCase{"typeMissing", R"({"key":"k"})", std::nullopt},
        EventCase{"typeUnknown", R"({"type":"resize","key":"k"})", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Four values go through BridgeEvent::rect in turn: a good rect, null, a number and an object
// without a height. Only the first gives a rect, with its fraction and negative top intact.
TEST(BridgeEventRect, TakesTheNumbersUnchangedAndRefusesAnythingElse) {
  auto document = base::parseJson(R"([{"left":0.5,"top":-2,"width":1,"height":2}, null, 3, {"left":0,"top":0,"width":1}])");
  ASSERT_TRUE(document);
  std::vector<std::optional<base::Rect>> rects;
  ASSERT_TRUE(document->root()
                  .forEachElement([&](const base::JsonValue& element) {
                    rects.push_back(BridgeEvent::rect(element));
                    // Also returned for an element that gave no rect, so that the walk goes on to
                    // the last one.
                    return base::success();
                  })
                  .ok());
  EXPECT_EQ(rects, (std::vector<std::optional<base::Rect>>{base::Rect{0.5, -2, 1, 2}, std::nullopt,
                                                           std::nullopt, std::nullopt}));
  EXPECT_EQ(BridgeEvent::rect(std::nullopt), std::nullopt);
}

}  // namespace

// In these cases the name ends at the blank before a version starting with a digit: "Google Chrome
// 126 beta" gives "Google Chrome", while "Google Chrome Beta" stays whole. Control characters are
// removed and blanks at the ends trimmed. Nothing left, or the word "unknown", which the decoder
// puts in for a hello without a browser, means no name.
TEST(BridgeEventHello, TheBrowsersNameIsTheTextBeforeItsVersionFitToNameAProfile) {
  struct Case {
    std::string browser;  // as the decoder made it: name, blank, version
    std::optional<std::string> name;
  } cases[] = {
      {"Chromium 120.0.6099.71", "Chromium"},
      {"Google Chrome 126 beta", "Google Chrome"},
      {"Google Chrome Beta", "Google Chrome Beta"},
      {"Chromium ", "Chromium"},  // an empty version
      {"unknown", std::nullopt},
      {"unknown 1.2", std::nullopt},
      {"", std::nullopt},
      {" 120", std::nullopt},
      {"Chro\nmium\x7f 1", "Chromium"},
      {"  Vivaldi  ", "Vivaldi"},
      {std::string(70, 'x'), std::string(64, 'x')},
      {"a" + std::string(40, '\0'), "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(E::Hello{c.browser}.name(), c.name) << c.browser;
  }
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";  // "é", two bytes each
  // The limit is 64 bytes. Forty characters of two bytes make 80, and 64 falls exactly behind the
  // 32nd, so the cut needs no adjustment.
  EXPECT_EQ(E::Hello{accents}.name(), accents.substr(0, 64));
  // With the x in front, byte 64 would be the first half of a character. The cut moves back to 1 +
  // 2 * 31 = 63 bytes.
  EXPECT_EQ(E::Hello{"x" + accents}.name(), "x" + accents.substr(0, 62)) << "no character cut in two";
}
