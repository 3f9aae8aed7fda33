#pragma once

// The pieces the Library's archive, downloads and media sections are built
// from: day groups of dated items, the list column with its search field and
// empty state, the list row, the day header, the preview pane's hint, the
// colours favicons are drawn with, and names as plain, drawable text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Base/Clock.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "UI/Views.hpp"

namespace app {

// The calendar day titles are worked out in: a time zone and a locale (ICU
// names; empty: the user's own).
struct DayCalendar {
  std::string timeZone;
  std::string locale;
  bool operator==(const DayCalendar&) const = default;
};

struct DayCalendarKey {
  using Value = DayCalendar;
  static Value defaultValue() { return {}; }
};

// Works out day titles for one run over a list: "Today", "Yesterday", else
// the weekday, abbreviated month and day in the locale's order ("Monday, Jan
// 5" in American English); "Earlier" for no date.
class DayTitles {
 public:
  DayTitles(base::Date now, const DayCalendar& calendar);
  ~DayTitles();
  DayTitles(const DayTitles&) = delete;
  DayTitles& operator=(const DayTitles&) = delete;

  std::string titleOf(std::optional<base::Date> date) const { return std::string(titleViewOf(date)); }
  // The same without a copy: valid until the next call.
  std::string_view titleViewOf(std::optional<base::Date> date) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

template <class Item>
struct DayGroup {
  std::string title;
  std::vector<Item> items;
  bool operator==(const DayGroup&) const = default;

  // One group per run of adjacent items with the same day title, in input
  // order. Only the last group is compared: a title that comes back after
  // another starts a new group.
  static std::vector<DayGroup> groups(const std::vector<std::pair<Item, std::optional<base::Date>>>& items,
                                      const DayTitles& titles) {
    std::vector<DayGroup> out;
    for (const auto& [item, date] : items) {
      const std::string_view title = titles.titleViewOf(date);
      if (!out.empty() && out.back().title == title) {
        out.back().items.push_back(item);
      } else {
        out.push_back(DayGroup{std::string(title), {item}});
      }
    }
    return out;
  }

  // Identities for the groups of one list: the title, and for a title seen
  // before in the list its number of earlier uses ("Today", "Today#2"), so
  // two groups with one title keep apart.
  static std::vector<std::string> keys(const std::vector<DayGroup>& groups) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      int seen = 0;
      for (std::size_t j = 0; j < i; ++j) seen += groups[j].title == groups[i].title ? 1 : 0;
      out.push_back(seen == 0 ? groups[i].title : groups[i].title + "#" + std::to_string(seen + 1));
    }
    return out;
  }
};

// Text from outside (file names, titles) as plain, drawable text: invalid
// UTF-8 and control characters become U+FFFD.
std::string plainText(std::string_view text);

// The colours the Library draws favicons with.
Theme libraryTheme();

// The column at the left of the archive and file sections: the search row,
// then the content or, when `empty`, the empty state in the middle.
struct ListColumn {
  std::string placeholder;
  ui::State<std::string> query;
  bool empty = false;
  std::string emptyIcon;
  std::string emptyText;
  ui::View content;

  static constexpr double width = 300;
  static constexpr double rowSpacing = 2;

  ui::View body(ui::Ctx& ctx) const;
};

struct ListRow {
  bool selected = false;
  std::string title;
  std::string detail;  // empty: one line only
  ui::View icon;

  static constexpr double height = 48;

  ui::View body(ui::Ctx& ctx) const;
};

struct DayHeader {
  std::string title;
  ui::View body(ui::Ctx& ctx) const;
};

struct PreviewPlaceholder {
  std::string text;
  ui::View body(ui::Ctx& ctx) const;
};

// The pane right of a list column: a faint rounded card 10 points in from
// every side, holding `content`.
ui::View previewPane(ui::View content);

}  // namespace app
