/*
 * Turns dates into day titles through ICU and lays out the list pieces that the Library's sections
 * share. A DayTitles fixes its zone, locale and current day when it is made, then answers each
 * date from a remembered day range and works out a new range only when a date falls outside it.
 * That makes a pass over a list sorted by date cheap, while an unsorted list still gets the same
 * titles. The views keep no state of their own beyond a row's hover flag, and take text, icons and
 * content from their fields.
 */
#include "Quorvel/Library/LibraryLook.hpp"
#include "Quorvel/Library/ListParts.hpp"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

#include "Quorvel/Sidebar/RecentStack.hpp"

namespace app {

using ui::Color;
using ui::Edges;
using ui::Font;
using ui::View;

namespace {

// Secondary text on the Library's dark background.
constexpr Color kSecondary = library::secondary;

}  // namespace

// --- Day titles --------------------------------------------------------------------

struct DayTitles::Impl {
  std::unique_ptr<icu::Calendar> calendar;
  std::unique_ptr<icu::SimpleDateFormat> format;
  int32_t today = 0;
  bool ok = false;
  // The last day worked out, as milliseconds from its start to the next
  // day's: lists come sorted by date, so most items fall into the day before.
  UDate dayStart = 0;
  // Both ends start at 0, an empty range, so the first dated item goes through learnDay.
  UDate dayEnd = 0;
  std::string dayTitle;

  // The Julian day number of the local date in the calendar's zone. It rises by one from each
  // midnight to the next, across month and year ends too, so yesterday is today minus one. A
  // failed lookup gives 0.
  int32_t dayOf(UDate moment) {
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(moment, status);
    const int32_t day = calendar->get(UCAL_JULIAN_DAY, status);
    return U_SUCCESS(status) ? day : 0;
  }

  // Finds the day that holds `moment` and names it.
  void learnDay(UDate moment) {
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(moment, status);
    const int32_t day = calendar->get(UCAL_JULIAN_DAY, status);
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    dayStart = calendar->getTime(status);
    // Adds a calendar day and not 24 hours, since a day on which the clocks change can last 23 or
    // 25.
    calendar->add(UCAL_DATE, 1, status);
    dayEnd = calendar->getTime(status);
    if (U_FAILURE(status) || moment < dayStart || moment >= dayEnd) {
      // A day the calendar cannot bound (a zone's odd transition): this
      // moment alone.
      dayStart = moment;
      // The range is half open, so one millisecond holds just this moment and an item at another
      // time is worked out afresh.
      dayEnd = moment + 1;
    }
    // With today as day 2460001, day 2460000 becomes Yesterday, while 2460002, a date in the
    // future, gets the full title.
    if (day == today) {
      dayTitle = "Today";
    } else if (day == today - 1) {
      dayTitle = "Yesterday";
    } else {
      icu::UnicodeString text;
      format->format(moment, text);
      dayTitle.clear();
      text.toUTF8String(dayTitle);
    }
  }
};

// Every early return leaves ok false, and all titles are then Earlier. The current day is taken
// from now once, so an object kept past midnight still calls the old day Today.
DayTitles::DayTitles(base::Date now, const DayCalendar& calendar) : impl_(std::make_unique<Impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale =
      calendar.locale.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(calendar.locale.c_str());
  icu::TimeZone* zone = calendar.timeZone.empty()
                            ? icu::TimeZone::createDefault()
                            : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZone));
  impl_->calendar.reset(icu::Calendar::createInstance(zone, locale, status));  // adopts the zone
  if (U_FAILURE(status) || !impl_->calendar) return;
  // The locale's pattern for weekday, month and day, worked out once per
  // locale: making a pattern generator costs more than a whole list.
  static std::map<std::string, icu::UnicodeString> patterns;
  const std::string localeName = locale.getName();
  auto known = patterns.find(localeName);
  if (known == patterns.end()) {
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return;
    // The skeleton only names the fields wanted; the generator puts them in the locale's order
    // with its punctuation.
    icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString("EEEEMMMd"), status);
    if (U_FAILURE(status)) return;
    known = patterns.emplace(localeName, best).first;
  }
  impl_->format = std::make_unique<icu::SimpleDateFormat>(known->second, locale, status);
  if (U_FAILURE(status)) return;
  // The format takes its own copy of the calendar, so it names days in the same zone that bounds
  // them. Left with the default zone, a moment near midnight could be titled with the neighbouring
  // date.
  impl_->format->setCalendar(*impl_->calendar);
  // Unix time is in seconds and UDate in milliseconds.
  impl_->today = impl_->dayOf(now.unix() * 1000.0);
  impl_->ok = true;
}

DayTitles::~DayTitles() = default;

// Const for callers, though it may replace the remembered day behind impl_. For a dated item the
// view points into dayTitle, which the next date from another day overwrites.
std::string_view DayTitles::titleViewOf(std::optional<base::Date> date) const {
  if (!date || !impl_->ok) return "Earlier";
  const UDate moment = date->unix() * 1000.0;
  if (!(moment >= impl_->dayStart && moment < impl_->dayEnd)) impl_->learnDay(moment);
  return impl_->dayTitle;
}

// --- Plain text ----------------------------------------------------------------------

std::string plainText(std::string_view text) {
  // ICU replaces every ill-formed sequence with U+FFFD on the way in.
  std::string valid;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUTF8String(valid);
  return RecentStack::displayName(valid);
}

Theme libraryTheme() {
  static const Theme theme = [] {
    const Color fill = Color::rgb255(43, 51, 75);
    return Theme{
        .top = Color::black(),
        .bottom = Color::black(),
        .fill = fill,
        .text = Color::white(),
        .muted = Color::rgb255(136, 139, 146),
        .card = fill,
        .hover = fill,
        .dark = true,
    };
  }();
  return theme;
}

// --- Views ---------------------------------------------------------------------------

View ListColumn::body(ui::Ctx&) const {
  View search = ui::HStack(ui::VerticalAlignment::center, 6,
                           {
                               ui::Symbol("magnifyingglass").foreground(kSecondary),
                               ui::TextField(placeholder, query).font(Font::system(13)),
                           })
                    .padding(Edges::horizontal, 10)
                    .frame({.height = 36})
                    .background(ui::RoundedRectangle(8).fill(Color::white().opacity(0.08)));
  View below;
  if (empty) {
    // One text per line, so that each line stands centred.
    std::vector<View> lines;
    std::size_t start = 0;
    // The test is <= so that a text with no characters still gives one line, as does the end of a
    // text after a final break. For "a\nb", of length 3, the pieces start at 0 and 2, and start 4
    // ends the loop.
    while (start <= emptyText.size()) {
      std::size_t end = emptyText.find('\n', start);
      if (end == std::string::npos) end = emptyText.size();
      lines.push_back(ui::Text(emptyText.substr(start, end - start)).font(Font::system(13)));
      start = end + 1;
    }
    below = ui::VStack(8,
                       {
                           ui::Symbol(emptyIcon).font(Font::system(34, Font::Weight::light)),
                           ui::VStack(2, std::move(lines)).accessibilityLabel(emptyText),
                       })
                .foreground(kSecondary)
                .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
  } else {
    below = ui::ScrollView(ui::LazyVStack(ui::HorizontalAlignment::leading, rowSpacing, {content}))
                .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
  }
  return ui::VStack(10, {search, below})
      .padding(ui::EdgeInsets{.top = 10, .leading = 8, .trailing = 8})
      .frame({.width = width});
}

View ListRow::body(ui::Ctx& ctx) const {
  const ui::State<bool> hovered = ctx.state<bool>("hovered", false);
  std::vector<View> lines{ui::Text(title).font(Font::system(13, Font::Weight::medium)).lineLimit(1)};
  if (!detail.empty()) {
    lines.push_back(ui::Text(detail).font(Font::system(11)).foreground(kSecondary).lineLimit(1));
  }
  // Selection wins over hovering, so a selected row looks the same under the pointer.
  const Color fill = selected ? Color::white().opacity(0.16)
                     : hovered.get() ? Color::white().opacity(0.07)
                                     : Color::clear();
  return ui::HStack(ui::VerticalAlignment::center, 12,
                    {
                        icon.frame({.width = 20}),
                        ui::VStack(ui::HorizontalAlignment::leading, 1, std::move(lines)),
                        ui::Spacer(),
                    })
      .padding(Edges::horizontal, 10)
      .frame({.maxWidth = ui::infinity}).frame({.height = height})
      .background(ui::RoundedRectangle(8).fill(fill))
      .contentShape(ui::Shape::rectangle())
      .onHover([hovered](bool over) { hovered.set(over); });
}

View DayHeader::body(ui::Ctx&) const {
  return ui::Text(title)
      .font(Font::system(12, Font::Weight::semibold))
      .foreground(kSecondary)
      .padding(Edges::leading, 6)
      .padding(ui::EdgeInsets{.top = 10, .bottom = 2});
}

View PreviewPlaceholder::body(ui::Ctx&) const {
  return ui::Text(text)
      .font(Font::system(13))
      .foreground(kSecondary)
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
}

View previewPane(View content) {
  // The fill goes on before the padding, which keeps the 10 points outside the card.
  return content.frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
      .background(ui::RoundedRectangle(12).fill(Color::white().opacity(0.04)))
      .padding(10);
}

}  // namespace app
