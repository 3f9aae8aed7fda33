#pragma once

// The one renderer of menus: a panel of rows drawn with our painter, one
// panel per open level of a MenuSession, each in its own popup window. A row
// shows a check mark or the item's symbol, the title, the key equivalent and,
// for a submenu, a chevron; disabled items are greyed, destructive ones red,
// the highlighted one lit in the accent colour. The pointer over a row
// highlights it (and opens a submenu); a click chooses it.

#include <cstddef>
#include <memory>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/Menu.hpp"
#include "UI/MenuSession.hpp"
#include "UI/View.hpp"

namespace ui {

class TextEngine;

// The panel's geometry, shared by the panel and the host that places
// submenus beside their rows.
struct MenuMetrics {
  static constexpr double kPadding = 5;  // above the first row and below the last
  static constexpr double kRowHeight = 22;
  static constexpr double kDividerHeight = 9;
  static constexpr double kFontSize = 13;
  static constexpr double kMinimumWidth = 140;

  // The panel's size for these items, measured with `text`.
  static base::Size size(const std::vector<MenuItem>& items, TextEngine& text);
  // Where item `index` stands in a panel `width` wide.
  static base::Rect rowFrame(const std::vector<MenuItem>& items, std::size_t index, double width);
};

struct MenuPanel {
  std::shared_ptr<MenuSession> session;
  int level = 0;
  base::Size size;  // from MenuMetrics::size

  View body(Ctx& ctx) const;
};

}  // namespace ui
