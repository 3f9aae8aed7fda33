#pragma once

// The data the demonstrations show: a fixed layout of three Spaces and four
// favorites with drawn tab icons, and four ready-made sidebar states over it.
// None of it reads or changes the user's layout, and the states have no
// hooks: nothing is saved, sent or opened. The only shared structure written
// to is the favicon cache, which gets one drawn icon per demo item under the
// item's id. Main thread only.

#include <memory>
#include <string_view>

#include "Base/Result.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Color.hpp"

namespace app {

// The desktop's usual named colours, fixed here so the demonstrations look
// the same on every desktop.
struct DemoColors {
  static constexpr ui::Color blue = ui::Color::rgb(0.00, 0.48, 1.00);
  static constexpr ui::Color red = ui::Color::rgb(1.00, 0.23, 0.19);
  static constexpr ui::Color pink = ui::Color::rgb(1.00, 0.18, 0.33);
  static constexpr ui::Color orange = ui::Color::rgb(1.00, 0.58, 0.00);
  static constexpr ui::Color yellow = ui::Color::rgb(1.00, 0.80, 0.00);
  static constexpr ui::Color green = ui::Color::rgb(0.20, 0.78, 0.35);
  static constexpr ui::Color mint = ui::Color::rgb(0.00, 0.78, 0.75);
  static constexpr ui::Color teal = ui::Color::rgb(0.19, 0.69, 0.78);
  static constexpr ui::Color cyan = ui::Color::rgb(0.20, 0.68, 0.90);
  static constexpr ui::Color indigo = ui::Color::rgb(0.35, 0.34, 0.84);
  static constexpr ui::Color purple = ui::Color::rgb(0.69, 0.32, 0.87);
  static constexpr ui::Color brown = ui::Color::rgb(0.64, 0.52, 0.37);
  static constexpr ui::Color gray = ui::Color::rgb(0.56, 0.56, 0.58);
};

struct DemoData {
  // Builds the demo layout in its JSON form and decodes it as a saved layout
  // is decoded. The icon of every demo tab and favorite is stored in `cache`
  // under the item's id first (replacing what was there), so the icons are in
  // place even when decoding fails. Each call builds everything anew.
  static base::Result<sidebar::ArcLayout> layout(FaviconCache& cache = FaviconCache::shared());
  // A 64 × 64 icon: a square with rounded corners (radius 14) in `colour`,
  // the symbol in white, 34 points, semibold, centred; just the square for a
  // symbol that names none.
  static std::shared_ptr<const ui::Bitmap> icon(std::string_view symbol, ui::Color colour);
};

// Four sidebar states over the demo layout, each with data of its own, made
// on first use and kept for the life of the process. When the demo layout
// cannot be built they show the empty state's single Space.
struct DemoStates {
  // The Work Space, "Product Roadmap" selected.
  static sidebar::SidebarState& work();
  // The Personal Space, "Weeknight Pasta" selected.
  static sidebar::SidebarState& personal();
  // The Work Space with "Release Checklist" pinned at the end and selected.
  static sidebar::SidebarState& pinned();
  // The Work Space with "Release Checklist" still in Today, selected.
  static sidebar::SidebarState& beforePin();
};

}  // namespace app
