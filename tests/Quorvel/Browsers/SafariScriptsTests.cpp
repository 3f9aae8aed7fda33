/*
 * Compares the AppleScript text that SafariScripts builds with literal strings; no script is run
 * and no browser is needed. Numbers and addresses go into that text in two ways: box turns a
 * rectangle into four integers, and quoted escapes an address for use between quotes. Both are
 * tested alone and through the scripts that embed them. The last two tests cover ScriptValue,
 * whose reads give a neutral value instead of failing when the position or the kind does not
 * match.
 */
#include "Quorvel/Browsers/SafariScripts.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Quorvel/Browsers/ScriptValue.hpp"

namespace {

using app::SafariScripts;
using app::ScriptValue;

TEST(SafariScripts, CommandScriptsAreTheExactTextsSafariIsSent) {
  // Each edge is summed first and cut to an integer afterwards: 10.9 + 300.5 = 311.4 gives 311,
  // and 20.2 + 400.9 = 421.1 gives 421. Cutting the parts first would give 310 and 420.
  const base::Rect bounds(10.9, 20.2, 300.5, 400.9);
  struct Case {
    const char* what;
    std::string script;
    std::string expected;
  };
  // The open script finds its window by comparing the ids before and after making the document, so
  // the old ids must be read first. No new id, or several, returns -1 before anything is moved or
  // activated. Without bounds their line stays as two blanks, so the lines after it keep their
  // numbers. The close script leaves a window alone unless it holds exactly one tab.
  const Case cases[] = {
      {"open with bounds", SafariScripts::open("https://example.com/", bounds),
       "tell application \"Safari\"\n"
       "  set oldIDs to id of every window\n"
       "  make new document with properties {URL:\"https://example.com/\"}\n"
       "  set newIDs to {}\n"
       "  set nowIDs to id of every window\n"
       "  repeat with i in nowIDs\n"
       "    if oldIDs does not contain (contents of i) then set end of newIDs to (contents of i)\n"
       "  end repeat\n"
       "  if (count of newIDs) is not 1 then return -1\n"
       "  set w to item 1 of newIDs\n"
       "  set bounds of window id w to {10, 20, 311, 421}\n"
       "  activate\n"
       "  return w\n"
       "end tell"},
      {"open without bounds keeps line 11 as two blanks",
       SafariScripts::open("https://example.com/", std::nullopt),
       "tell application \"Safari\"\n"
       "  set oldIDs to id of every window\n"
       "  make new document with properties {URL:\"https://example.com/\"}\n"
       "  set newIDs to {}\n"
       "  set nowIDs to id of every window\n"
       "  repeat with i in nowIDs\n"
       "    if oldIDs does not contain (contents of i) then set end of newIDs to (contents of i)\n"
       "  end repeat\n"
       "  if (count of newIDs) is not 1 then return -1\n"
       "  set w to item 1 of newIDs\n"
       "  \n"
       "  activate\n"
       "  return w\n"
       "end tell"},
      {"raise with bounds", SafariScripts::raise(42, bounds),
       "tell application \"Safari\"\n"
       "  set bounds of window id 42 to {10, 20, 311, 421}\n"
       "  set index of window id 42 to 1\n"
       "  activate\n"
       "end tell"},
      {"raise without bounds", SafariScripts::raise(42, std::nullopt),
       "tell application \"Safari\"\n"
       "  \n"
       "  set index of window id 42 to 1\n"
       "  activate\n"
       "end tell"},
      {"close", SafariScripts::close(42),
       "tell application \"Safari\"\n"
       "  if (count of tabs of window id 42) is 1 then close window id 42\n"
       "end tell"},
      {"reload", SafariScripts::reload(42),
       "tell application \"Safari\" to tell tab 1 of window id 42 to set URL to (get URL)"},
      {"go", SafariScripts::go(42, "https://example.com/a?b=c"),
       "tell application \"Safari\" to set URL of tab 1 of window id 42 to "
       "\"https://example.com/a?b=c\""},
      {"place", SafariScripts::place(42, bounds),
       "tell application \"Safari\" to set bounds of window id 42 to {10, 20, 311, 421}"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.script, c.expected) << c.what;
}

TEST(SafariScripts, PollingScriptsAreTheExactTextsSafariIsSent) {
  // The try inside the loop lets a window that cannot be read give a row of its id, two empty
  // texts and an empty list, while the other ids are still read. Rows follow the order asked for,
  // here 7, 12, 3. The second try leaves fr at 0 when there is no first window.
  EXPECT_EQ(SafariScripts::poll({7, 12, 3}),
            "tell application \"Safari\"\n"
            "  set res to {}\n"
            "  repeat with r in {7, 12, 3}\n"
            "    set wid to contents of r\n"
            "    try\n"
            "      set w to window id wid\n"
            "      set end of res to {wid, URL of tab 1 of w, name of tab 1 of w, URL of every tab "
            "of w}\n"
            "    on error\n"
            "      set end of res to {wid, \"\", \"\", {}}\n"
            "    end try\n"
            "  end repeat\n"
            "  set fr to 0\n"
            "  try\n"
            "    set fr to id of window 1\n"
            "  end try\n"
            "  return {res, fr}\n"
            "end tell");
  EXPECT_EQ(SafariScripts::windowList(), "tell application \"Safari\" to get id of every window");
  // This script has no try, so a window that is gone ends it with an error. A window that is not
  // visible still returns four items, so the positions mean the same in both answers.
  EXPECT_EQ(SafariScripts::probe(7),
            "tell application \"Safari\"\n"
            "  set w to window id 7\n"
            "  if not (visible of w) then return {false, 0, \"\", \"\"}\n"
            "  return {true, count of tabs of w, URL of tab 1 of w, name of tab 1 of w}\n"
            "end tell");
  // Tabs are visited from the last down to the second, because closing one renumbers those after
  // it. Address and name are read before the close. The first tab is never touched, and with a
  // single tab the loop runs zero times.
  EXPECT_EQ(SafariScripts::extraTabs(7),
            "tell application \"Safari\"\n"
            "  set out to {}\n"
            "  set w to window id 7\n"
            "  set n to count of tabs of w\n"
            "  repeat with i from n to 2 by -1\n"
            "    set u to URL of tab i of w\n"
            "    if u starts with \"http://\" or u starts with \"https://\" then\n"
            "      set end of out to {u, name of tab i of w}\n"
            "      close tab i of w\n"
            "    end if\n"
            "  end repeat\n"
            "  return out\n"
            "end tell");
}

TEST(SafariScripts, BoundsDropTheFractionTowardZeroAndAlwaysGiveFourIntegers) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    base::Rect rect;
    const char* expected;
  };
  // In the second row the far edges are -10.5 + 100 = 89.5 and -20.7 + 50 = 29.3, hence 89 and 29.
  // A negative size swaps the edges: 100 - 50 = 50 becomes the left one. Clamping has to precede
  // the conversion, since C++ leaves converting an out-of-range double to an integer undefined.
  const Case cases[] = {
      {{10.9, 20.2, 300.5, 400.9}, "{10, 20, 311, 421}"},    {{0, 0, 0, 0}, "{0, 0, 0, 0}"},
      {{-10.5, -20.7, 100, 50}, "{-10, -20, 89, 29}"},        // toward zero, not down
      {{100, 100, -50, -20}, "{50, 80, 100, 100}"},           // smallest and largest edges
      {{std::nan(""), 5, 10, 10}, "{0, 5, 0, 15}"},           // not a number counts as 0
      {{0, 0, inf, 1e12}, "{0, 0, 2147483647, 2147483647}"},  // clamped to 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(SafariScripts::box(c.rect), c.expected);
}

TEST(SafariScripts, AddressesAreEscapedForTheInsideOfAStringLiteral) {
  struct Case {
    const char* address;
    const char* expected;
  };
  // Backslashes must be doubled without doubling those added for quotes; otherwise a lone quote
  // would become two backslashes and a quote, which ends the literal. The long row has to stay
  // plain text inside the address, not become script code.
  const Case cases[] = {
      {"https://example.com/", "https://example.com/"},
      {"https://a.b/say\"hi\"", "https://a.b/say\\\"hi\\\""},
      {"https://a.b/back\\slash", "https://a.b/back\\\\slash"},
      {"https://a.b/\\\"", "https://a.b/\\\\\\\""},  // a backslash, then a quote
      {"https://a.b/\" & (do shell script \"id\") & \"",
       "https://a.b/\\\" & (do shell script \\\"id\\\") & \\\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafariScripts::quoted(c.address), c.expected) << c.address;
    // The outer quotes come from go, not from quoted, so an empty address still gives a complete
    // empty literal.
    EXPECT_EQ(SafariScripts::go(1, c.address),
              std::string("tell application \"Safari\" to set URL of tab 1 of window id 1 to \"") +
                  c.expected + "\"");
  }
}

TEST(ScriptValue, ItemsCountFromOneAndAnythingOutsideReadsAsMissing) {
  const ScriptValue list = ScriptValue::list({ScriptValue::integer(7), ScriptValue::text("a"),
                                              ScriptValue::list({ScriptValue::boolean(true)})});
  EXPECT_EQ(list.numberOfItems(), 3);
  EXPECT_EQ(list.item(1).int32Value(), 7);
  EXPECT_EQ(list.item(2).stringValue(), "a");
  EXPECT_TRUE(list.item(3).item(1).booleanValue());
  EXPECT_EQ(list.item(0).kind(), ScriptValue::Kind::missing);
  EXPECT_EQ(list.item(4).kind(), ScriptValue::Kind::missing);
  EXPECT_EQ(list.item(2).item(1).kind(), ScriptValue::Kind::missing);  // a text has no items
  EXPECT_EQ(ScriptValue::text("x").numberOfItems(), 0);
}

TEST(ScriptValue, ReadingAValueOfAnotherKindGivesZeroFalseOrNothing) {
  const ScriptValue missing;
  EXPECT_EQ(missing.int32Value(), 0);
  EXPECT_FALSE(missing.booleanValue());
  EXPECT_EQ(missing.stringValue(), std::nullopt);
  EXPECT_EQ(ScriptValue::text("12").int32Value(), 0);
  EXPECT_FALSE(ScriptValue::integer(1).booleanValue());
  EXPECT_EQ(ScriptValue::integer(5).stringValue(), std::nullopt);
  // An empty text is still a text, distinct from the nullopt that other kinds give.
  EXPECT_EQ(ScriptValue::text("").stringValue(), "");
  EXPECT_EQ(ScriptValue::integer(-2147483648LL).int32Value(), -2147483647 - 1);
  // One past the largest 32-bit value reads as 0; it is not clamped to 2147483647 as box does with
  // edges.
  EXPECT_EQ(ScriptValue::integer(2147483648LL).int32Value(), 0);  // beyond 32 bits
}

}  // namespace
