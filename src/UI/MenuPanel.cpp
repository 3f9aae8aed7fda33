/*
 * Measures a menu and draws one open level of it. MenuMetrics works out the panel's size and the
 * place of each row from the same constants that body lays the rows out with, so a change to one
 * has to be made in the other. The body keeps no state: it reads the items and the highlight from
 * the session, and sends pointer, click and key events back to it.
 */
#include "UI/MenuPanel.hpp"

#include <algorithm>
#include <cmath>

#include "UI/Build.hpp"
#include "UI/Key.hpp"
#include "UI/ShapeView.hpp"
#include "UI/Stacks.hpp"
#include "UI/Text.hpp"
#include "UI/TextEngine.hpp"

namespace ui {

namespace {

constexpr double kInset = 10;          // from the panel's sides to a row's content
constexpr double kMarkColumn = 20;     // the check mark or the symbol
constexpr double kGap = 24;            // between the title and the key equivalent
// Kept free in every row, with or without a chevron, so the key equivalents line up.
constexpr double kChevronColumn = 14;
const Color kAccent = Color::rgb(0.2, 0.45, 0.95);
const Color kDestructive = Color::rgb(0.86, 0.2, 0.18);

Font rowFont() { return Font::system(MenuMetrics::kFontSize); }

// Both size and rowFrame add up these heights, which keeps the panel's height and the row
// positions in agreement.
double rowHeight(const MenuItem& item) {
  return item.kind == MenuItem::Kind::divider ? MenuMetrics::kDividerHeight : MenuMetrics::kRowHeight;
}

}  // namespace

// A title 80 wide with a key equivalent 30 wide needs 80 + 24 + 30 = 134, and the panel 20 + 20 +
// 134 + 14 = 188. Three commands and a divider are 10 + 66 + 9 = 85 high.
base::Size MenuMetrics::size(const std::vector<MenuItem>& items, TextEngine& text) {
  double widest = 0;
  double height = 2 * kPadding;
  for (const MenuItem& item : items) {
    height += rowHeight(item);
    if (item.kind == MenuItem::Kind::divider) continue;
    double width = text.measure(TextRequest{item.title, rowFont(), std::nullopt, 1}).size.width;
    if (item.shortcut) {
      width += kGap + text.measure(TextRequest{describe(*item.shortcut), rowFont(), std::nullopt, 1}).size.width;
    }
    widest = std::max(widest, width);
  }
  // Rounded up, never down, so the widest row isn't short by a fraction.
  const double width = std::ceil(2 * kInset + kMarkColumn + widest + kChevronColumn);
  return base::Size{std::max(kMinimumWidth, width), height};
}

// For a command, a divider and a command, index 2 stands at 5 + 22 + 9 = 36. An index past the end
// gives a frame of no height below the last row.
base::Rect MenuMetrics::rowFrame(const std::vector<MenuItem>& items, std::size_t index, double width) {
  double y = kPadding;
  for (std::size_t i = 0; i < index && i < items.size(); ++i) y += rowHeight(items[i]);
  const double h = index < items.size() ? rowHeight(items[index]) : 0;
  return base::Rect{0, y, width, h};
}

View MenuPanel::body(Ctx& ctx) const {
  const bool dark = ctx.environment().colorScheme == ColorScheme::dark;
  const Color primary = dark ? Color::gray(1, 0.9) : Color::gray(0, 0.88);
  const Color greyed = dark ? Color::gray(1, 0.3) : Color::gray(0, 0.3);
  const Color background = dark ? Color::gray(0.17) : Color::gray(0.97);
  const Color border = dark ? Color::gray(1, 0.15) : Color::gray(0, 0.15);

  std::vector<View> rows;
  const std::vector<MenuItem>& items = session->items(level);
  const std::optional<std::size_t> lit = session->highlighted(level);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    if (item.kind == MenuItem::Kind::divider) {
      // The line of 1 with 4 above and 4 below makes up kDividerHeight, 9.
      rows.push_back(Rectangle().fill(border).frame({.height = 1}).padding(EdgeInsets{4, kInset, 4, kInset}));
      continue;
    }
    const bool highlighted = lit == i;
    // The highlight comes first, so a lit destructive row is white on the accent colour and not
    // red.
    const Color color = highlighted                                ? Color::white()
                        : !item.enabled                            ? greyed
                        : item.role == MenuItem::Role::destructive ? kDestructive
                                                                   : primary;
    // The check mark takes the symbol's place when an item has both. With neither, a clear view
    // holds the column so that titles stay aligned.
    View mark = item.checked           ? View(Symbol("checkmark"))
                : !item.symbol.empty() ? View(Symbol(item.symbol))
                                       : View(Color::clear());
    // The gap before the key equivalent is there only with one: the width
    // measured for a row without one leaves no room for it, and a gap
    // there would cut the title short.
    std::vector<View> parts{mark.frame(kMarkColumn, MenuMetrics::kRowHeight, Alignment::leading()),
                            Text(item.title).lineLimit(1).truncationMode(Truncation::middle),
                            Spacer(item.shortcut ? kGap : 0)};
    if (item.shortcut && item.keyTaken) {
      // Another program holds the key: it is shown faint and struck through.
      parts.push_back(Text(describe(*item.shortcut))
                          .lineLimit(1)
                          .opacity(highlighted ? 0.7 : 0.35)
                          .overlay(Rectangle().fill(color.opacity(highlighted ? 0.9 : 0.6)).frame({.height = 1})));
    } else if (item.shortcut) {
      parts.push_back(Text(describe(*item.shortcut)).lineLimit(1).opacity(highlighted ? 1 : 0.6));
    }
    parts.push_back(item.kind == MenuItem::Kind::submenu ? View(Symbol("chevron.right").font(Font::system(10)))
                                                               .frame(kChevronColumn, MenuMetrics::kRowHeight,
                                                                      Alignment::trailing())
                                                         : View(Spacer(0).frame({.width = kChevronColumn})));
    // The handlers run after body has returned, so they hold the session by shared pointer, and
    // the level and index by value, rather than referring to this panel or its items.
    std::shared_ptr<MenuSession> s = session;
    const int lv = level;
    // No spacing between the parts: size counts only the columns, the gap and the insets.
    rows.push_back(HStack(0, std::move(parts))
                       .padding(Edges::horizontal, kInset)
                       .frame({.height = MenuMetrics::kRowHeight})
                       .foreground(color)
                       .background(highlighted ? View(RoundedRectangle(4).fill(kAccent).padding(Edges::horizontal, 5))
                                               : View())
                       .contentShape(Shape::rectangle())
                       .onHover([s, lv, i](bool over) {
                         // A row that is left clears the highlight only while it still holds it.
                         // If the next row has reported the pointer first, its highlight stays.
                         if (over) {
                           s->hover(lv, i);
                         } else if (s->highlighted(lv) == i) {
                           s->hover(lv, std::nullopt);
                         }
                       })
                       .onTap([s, lv, i] { s->choose(lv, i); })
                       .accessibilityLabel(item.title));
  }
  // No spacing here either, and kPadding on top, so the rows stand where rowFrame says.
  return VStack(0, std::move(rows))
      .padding(Edges::vertical, MenuMetrics::kPadding)
      // As wide as the widest row, or as the screen allows when it cannot
      // hold that (the window gets no wider): titles then lose their middle.
      .frame({.minWidth = 0, .idealWidth = size.width, .maxWidth = size.width, .alignment = Alignment::top()})
      .frame({.height = size.height, .alignment = Alignment::top()})
      .font(Font::system(MenuMetrics::kFontSize))
      .background(RoundedRectangle(6).fill(background))
      .overlay(RoundedRectangle(6).strokeBorder(border, {.lineWidth = 1}).allowsHitTesting(false))
      .onKey([s = session](const KeyEvent& e) { return s->key(e); });
}

}  // namespace ui
