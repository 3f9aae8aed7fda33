/*
 * Fixes the JSON text a BridgeCommand turns into and the key it reports. A table pairs commands
 * with their compact text, and one parameterized test runs text() and key() on each entry.
 * Separate tests cover rectangles with negative extents, strings that need escaping and numbers
 * JSON cannot carry, for which text() gives a failed result instead of a string.
 */
#include "SidebarCore/BridgeCommand.hpp"

#include <gtest/gtest.h>

#include <string>

#include <limits>

using namespace sidebar;
using C = BridgeCommand;

namespace {

struct CommandCase {
  std::string name;
  BridgeCommand command;
  std::string json;  // compact, keys sorted
  // Empty for commands without one key of their own: pause, resume, fit, ping and refused.
  std::string key;
};

class BridgeCommandEncoding : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BridgeCommandEncoding, WritesTheTypeAndTheCaseFieldsOnly) {
  const base::Result<std::string> text = GetParam().command.text();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), GetParam().json);
  EXPECT_EQ(GetParam().command.key(), GetParam().key);
}

// Left, top, width and height. Whole numbers are written with .0, and the half in 1019.5 must be
// kept.
const base::Rect frame{261, 25, 1019.5, 775};

// Unset optionals are left out, as in openWithoutBounds and resumeWithoutFocus, but an empty list
// or map is written as [] or {}. Only member names are sorted: the keys of pause stay in the order
// given, b before a.
INSTANTIATE_TEST_SUITE_P(
    EveryCase, BridgeCommandEncoding,
    ::testing::Values(
        CommandCase{"openWithBounds", C{C::Open{"k", "https://a.example/", frame}},
                    R"({"bounds":{"height":775.0,"left":261.0,"top":25.0,"width":1019.5},"key":"k","type":"open","url":"https://a.example/"})",
                    "k"},
        CommandCase{"openWithoutBounds", C{C::Open{"k", "https://a.example/"}},
                    R"({"key":"k","type":"open","url":"https://a.example/"})", "k"},
        CommandCase{"close", C{C::Close{"k"}}, R"({"key":"k","type":"close"})", "k"},
        CommandCase{"navigateBack", C{C::Navigate{"k", NavAction::back}}, R"({"action":"back","key":"k","type":"navigate"})", "k"},
        CommandCase{"navigateReload", C{C::Navigate{"k", NavAction::reload}},
                    R"({"action":"reload","key":"k","type":"navigate"})", "k"},
        CommandCase{"go", C{C::Go{"k", "https://b.example/"}}, R"({"key":"k","type":"go","url":"https://b.example/"})", "k"},
        CommandCase{"place", C{C::Place{"k", base::Rect{1, 2, 3, 4}}},
                    R"({"bounds":{"height":4.0,"left":1.0,"top":2.0,"width":3.0},"key":"k","type":"place"})", "k"},
        CommandCase{"pause", C{C::Pause{{"b", "a"}}}, R"({"keys":["b","a"],"type":"pause"})", ""},
        CommandCase{"pauseNothing", C{C::Pause{}}, R"({"keys":[],"type":"pause"})", ""},
        CommandCase{"resumeWithFocus", C{C::Resume{{{"a", base::Rect{0, 0, 10, 10}}}, "a"}},
                    R"({"bounds":{"a":{"height":10.0,"left":0.0,"top":0.0,"width":10.0}},"focus":"a","type":"resume"})", ""},
        CommandCase{"resumeWithoutFocus", C{C::Resume{}}, R"({"bounds":{},"type":"resume"})", ""},
        CommandCase{"fit", C{C::Fit{base::Rect{5, 6, 7, 8}}},
                    R"({"bounds":{"height":8.0,"left":5.0,"top":6.0,"width":7.0},"type":"fit"})", ""},
        CommandCase{"ping", C{C::Ping{}}, R"({"type":"ping"})", ""},
        CommandCase{"refused", C{C::Refused{"why"}}, R"({"message":"why","type":"refused"})", ""}),
    [](const auto& info) { return info.param.name; });

// A negative extent reaches left or up from the given corner. For {100, 50, -40, -10} the left
// edge is 100 - 40 = 60 and the top is 50 - 10 = 40, with a width of 40 and a height of 10.
TEST(BridgeCommandRect, UsesTheSmallestCornerAndNonNegativeExtents) {
  EXPECT_EQ((C{C::Fit{base::Rect{100, 50, -40, -10}}}.text().value()),
            R"({"bounds":{"height":10.0,"left":60.0,"top":40.0,"width":40.0},"type":"fit"})");
  EXPECT_EQ((C{C::Fit{base::Rect{0.125, 0.25, 0.5, 1}}}.text().value()),
            R"({"bounds":{"height":1.0,"left":0.125,"top":0.25,"width":0.5},"type":"fit"})");
}

// Text is escaped as JSON carries it, bytes that are not UTF-8 replaced;
// a number JSON cannot carry fails the command instead of sending it.
TEST(BridgeCommandText, EscapesTextAndRefusesNumbersThatAreNotFinite) {
  // The byte ff comes out as the three bytes EF BF BD, the replacement character U+FFFD. They
  // stand in a literal of their own, because \x escapes have no meaning inside a raw string.
  EXPECT_EQ((C{C::Go{"k\"", "https://a.example/?q=\"x\"\n\xff"}}.text().value()),
            R"({"key":"k\"","type":"go","url":"https://a.example/?q=\"x\"\n)"
            "\xEF\xBF\xBD"
            R"("})");
  // One such number anywhere is enough: in Place it is the left edge, in Resume the width of a
  // rect inside the map.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE((C{C::Place{"k", base::Rect{nan, 0, 10, 10}}}.text().ok()));
  EXPECT_FALSE((C{C::Resume{{{"a", base::Rect{0, 0, std::numeric_limits<double>::infinity(), 1}}}}}.text().ok()));
}

}  // namespace
