/*
 * Tests the pieces that the Library's lists are built from: titles for days, grouping of items
 * under those titles, keys for the groups, text made fit to draw, and the row and column views.
 * The date tests share one calendar and one fixed moment instead of the real clock, so their
 * results hold on any day and in any machine time zone. The view tests lay a view out in a test
 * host, then look up frames and texts in it.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvel/Library/ListParts.hpp"
#include "UI/TestHost.hpp"

namespace {

using app::DayCalendar;
using app::DayGroup;
using app::DayTitles;
using base::Date;

// A moment given as UTC calendar fields.
Date utc(int year, int month, int day, int hour, int minute) {
  // The tm fields count years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
  // timegm reads them as UTC, where mktime would apply the time zone of the machine.
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  return Date::fromUnix(static_cast<double>(timegm(&fields)));
}

const DayCalendar newYork{.timeZone = "America/New_York", .locale = "en_US"};
// Wednesday 4 March 2026, 00:30 in New York (05:30 UTC): just after midnight.
const Date now = utc(2026, 3, 4, 5, 30);

std::vector<std::string> titles(const std::vector<DayGroup<int>>& groups) {
  std::vector<std::string> out;
  for (const auto& group : groups) out.push_back(group.title);
  return out;
}

TEST(DayTitles, NameTheDayInTheCalendarsTimeZoneAndLocale) {
  struct Case {
    std::optional<Date> date;
    DayCalendar calendar;
    std::string title;
  };
  // New York is five hours behind UTC on the March dates, so its days change at 05:00 UTC. 3 March
  // 05:10 UTC is 00:10 on Tuesday there: "Yesterday", although more than 24 hours before `now`.
  // The title depends on calendar days, not on elapsed time.
  const Case cases[] = {
      {std::nullopt, newYork, "Earlier"},
      {utc(2026, 3, 4, 5, 10), newYork, "Today"},
      // 23:50 on Tuesday in New York, though already Wednesday in UTC.
      {utc(2026, 3, 4, 4, 50), newYork, "Yesterday"},
      {utc(2026, 3, 3, 5, 10), newYork, "Yesterday"},
      // Two days back, one minute before midnight: its weekday, not "Yesterday".
      {utc(2026, 3, 3, 4, 59), newYork, "Monday, Mar 2"},
      {utc(2026, 1, 5, 15, 0), newYork, "Monday, Jan 5"},
      // In Tokyo it is already Wednesday afternoon; 05:10 UTC is today there too.
      {utc(2026, 3, 4, 5, 10), {.timeZone = "Asia/Tokyo", .locale = "en_US"}, "Today"},
      {utc(2026, 3, 2, 12, 0), {.timeZone = "Europe/Berlin", .locale = "de_DE"}, "Montag, 2. März"},
  };
  for (const Case& c : cases) {
    DayTitles titles(now, c.calendar);
    EXPECT_EQ(titles.titleOf(c.date), c.title) << c.calendar.timeZone << " " << c.calendar.locale;
  }
}

// Groups follow the order of the items and are never merged across a gap: today, yesterday, today
// gives three groups, two of them titled "Today".
TEST(DayGroup, FormsOneGroupPerRunOfAdjacentEqualTitles) {
  const DayTitles dayTitles(now, newYork);
  const Date today = utc(2026, 3, 4, 5, 0);
  const Date yesterday = utc(2026, 3, 3, 12, 0);
  struct Case {
    std::vector<std::pair<int, std::optional<Date>>> items;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {{}, {}},
      {{{1, today}, {2, today}}, {"Today"}},
      {{{1, today}, {2, yesterday}, {3, today}}, {"Today", "Yesterday", "Today"}},
      {{{1, today}, {2, std::nullopt}, {3, today}}, {"Today", "Earlier", "Today"}},
      // Same weekday, month and day a year apart: the title has no year.
      {{{1, utc(2025, 3, 2, 12, 0)}, {2, utc(2020, 3, 2, 12, 0)}}, {"Sunday, Mar 2", "Monday, Mar 2"}},
      {{{1, utc(2026, 1, 5, 12, 0)}, {2, utc(2015, 1, 5, 12, 0)}}, {"Monday, Jan 5"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(titles(DayGroup<int>::groups(c.items, dayTitles)), c.titles);
  }
  // Titles alone do not show where the items went. Here 1 and 2 share a group in their original
  // order, and the undated 3 starts the "Earlier" group.
  const auto groups = DayGroup<int>::groups({{1, today}, {2, today}, {3, std::nullopt}}, dayTitles);
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[0].items, (std::vector<int>{1, 2}));
  EXPECT_EQ(groups[1].items, (std::vector<int>{3}));
}

TEST(DayGroup, KeysKeepTwoGroupsOfOneTitleApart) {
  // The first group of a title keeps the plain title as its key, and repeats get a number after
  // "#", so keys stay distinct where titles do not.
  const std::vector<DayGroup<int>> groups{{"Today", {1}}, {"Yesterday", {2}}, {"Today", {3}}, {"Today", {4}}};
  EXPECT_EQ(DayGroup<int>::keys(groups), (std::vector<std::string>{"Today", "Yesterday", "Today#2", "Today#3"}));
}

TEST(PlainText, ReplacesWhatCannotBeDrawnAndKeepsMarkupAsItStands) {
  // Line breaks, tabs and control characters become one U+FFFD each, and so does each of the stray
  // bytes ff and fe. The two bytes e2 82 begin a three-byte character that is cut off, and
  // together they give a single U+FFFD.
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report.pdf"},
      {"a\nb\tc\x1b", "a\uFFFDb\uFFFDc\uFFFD"},
      {"bad\xff\xfe.txt", "bad\uFFFD\uFFFD.txt"},
      {"cut\xe2\x82", "cut\uFFFD"},
      {"<b>bold</b> & <i>", "<b>bold</b> & <i>"},
      {"Café ✓", "Café ✓"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(app::plainText(in), out) << in;
}

TEST(ListRow, KeepsItsHeightWithOrWithoutADetailLine) {
  for (const std::string& detail : {std::string(), std::string("example.com/path")}) {
    // The Spacer takes up the rest of the 200 high host, so the labelled frame shows the height of
    // the row itself.
    ui::TestHost host(ui::VStack(0, {ui::View(app::ListRow{.title = "Title", .detail = detail,
                                                             .icon = ui::Symbol("globe")})
                                         .accessibilityLabel("row"),
                                     ui::Spacer()}),
                      {284, 200});
    EXPECT_EQ(host.frameOfLabel("row").height(), app::ListRow::height) << detail;
    // Without this check, a row that never drew its detail would pass the height test too.
    EXPECT_EQ(host.findText("example.com/path") != nullptr, !detail.empty());
  }
}

// The column's query comes from the state of a Ctx, which a view gets in its body, hence this
// small wrapper view.
struct EmptyColumn {
  ui::View body(ui::Ctx& ctx) const {
    return app::ListColumn{.placeholder = "Search…",
                           .query = ctx.state<std::string>("query"),
                           .empty = true,
                           .emptyIcon = "archivebox",
                           .emptyText = "Nothing here",
                           .content = ui::Text("a row")};
  }
};

TEST(ListColumn, ShowsTheEmptyStateInsteadOfItsContent) {
  // EmptyColumn passes a content row along with `empty`, so the missing row shows that the flag
  // decides.
  ui::TestHost host(EmptyColumn{}, {300, 400});
  EXPECT_TRUE(host.findText("Nothing here"));
  EXPECT_FALSE(host.findText("a row"));
}

}  // namespace
