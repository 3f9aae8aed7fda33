#pragma once

// The chooser of a Space's theme, shown in popovers: three mode buttons
// (automatic, light, dark), the colour field, and five pages of nine
// ready-made swatches with arrows to page through them. It only writes its
// two bindings; it opens on the first page every time it is built.

#include <array>
#include <optional>
#include <string_view>

#include "Quorvel/Common/Swatch.hpp"
#include "UI/Views.hpp"

namespace app {

struct ThemePicker {
  ui::Binding<std::optional<Swatch::Value>> swatch;
  ui::Binding<int> mode;

  struct Page {
    std::string_view title;
    std::array<Swatch::Value, 9> swatches;
  };
  static constexpr int pageCount = 5;
  static const std::array<Page, pageCount>& pages();

  // The background of the popover that shows the picker.
  static constexpr ui::Color popoverBackground = ui::Color::rgb255(38, 37, 46);
  static constexpr double width = 382;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
