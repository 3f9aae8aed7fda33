/*
 * Builds the theme chooser from fixed tables of modes and swatch pages plus a ColorField. The page
 * number is the only view state kept here; swatch and mode live behind the caller's bindings,
 * which taps write and the body reads back to mark the current choice. The colour field gets the
 * same swatch binding as the circles.
 */
#include "Quorvel/Sidebar/ThemePicker.hpp"

#include <cstdio>
#include <string>

#include "Quorvel/Sidebar/ColorField.hpp"
#include "Quorvel/Sidebar/SidebarLook.hpp"

namespace app {

namespace {

using ui::Color;
using ui::Font;
using ui::View;

constexpr Color kSelectedMode = Color::rgb255(81, 80, 91);
// The position in both tables is the mode number a tap writes, so their entries must stay in step
// with each other and with Swatch's modes.
constexpr std::array<std::string_view, 3> kModeSymbols = {"sparkles", "sun.max.fill", "moon.fill"};
constexpr std::array<std::string_view, 3> kModeNames = {"Automatic", "Light", "Dark"};

// A page given fewer than nine values still compiles, with the rest set to zero, so count them
// when editing.
constexpr std::array<ThemePicker::Page, ThemePicker::pageCount> kPages = {{
    {"Brand", {0xF3EEEA, 0xECB1C6, 0xAE89AB, 0xE87E81, 0xF39E74, 0xF5DC7F, 0x81E7AC, 0x8FC4DD, 0x797B98}},
    {"Brand", {0xD7DAD2, 0xD3AC9F, 0x9E7B85, 0xCEAA73, 0xD8CF6D, 0xAFD675, 0x78CCD0, 0x8487C8, 0x80708A}},
    {"Pastel", {0xFEFBFB, 0xFCEEF5, 0xF0DBEE, 0xF9D7DA, 0xFBE6DC, 0xFEF9EB, 0xE8FBEF, 0xE5F4FB, 0xCFD1E7}},
    {"Drab", {0x5D4D6B, 0x764A69, 0x985755, 0xB68359, 0xDABF7C, 0xD6D4B6, 0x95B597, 0x41715D, 0x3A567B}},
    {"Greyscale", {0xFFFEFF, 0xEAEAEA, 0xD5D5D5, 0xC0C0C0, 0x929292, 0x797979, 0x424242, 0x212121, 0x000000}},
}};

// The mask keeps the text to six digits, which with the terminator fit the eight bytes; padding
// turns 0xFF into 0000FF.
std::string hexName(Swatch::Value value) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", value & 0xFFFFFFu);
  return text;
}

}  // namespace

const std::array<ThemePicker::Page, ThemePicker::pageCount>& ThemePicker::pages() { return kPages; }

View ThemePicker::body(ui::Ctx& ctx) const {
  auto page = ctx.state<int>("page", 0);
  // The double modulo brings any stored number into 0 to 4, negative ones too: -1 % 5 is -1,
  // adding 5 gives 4, and 4 % 5 stays 4.
  const int shown = ((page.get() % pageCount) + pageCount) % pageCount;
  const std::optional<Swatch::Value> chosen = swatch.get();

  std::vector<View> modes;
  for (int i = 0; i < 3; ++i) {
    modes.push_back(ui::Symbol(std::string(kModeSymbols[static_cast<std::size_t>(i)]))
                        .frame(32, 32)
                        .background(ui::RoundedRectangle(8).fill(mode.get() == i ? kSelectedMode : Color::clear()))
                        .contentShape(ui::Shape::rectangle())
                        .onTap([mode = mode, i] { mode.set(i); })
                        .accessibilityLabel(std::string(kModeNames[static_cast<std::size_t>(i)])));
  }

  std::vector<View> row;
  row.push_back(ui::Symbol("chevron.left")
                    .frame({.width = 24})
                    .contentShape(ui::Shape::rectangle())
                    .onTap([page] { page.set((page.get() + pageCount - 1) % pageCount); })
                    .accessibilityLabel("Previous swatches"));
  for (Swatch::Value value : kPages[static_cast<std::size_t>(shown)].swatches) {
    // The ring goes by equal value alone, so a chosen colour that is not on the shown page leaves
    // its circles unmarked, as does having no choice.
    row.push_back(ui::Circle()
                      .fill(Swatch::uiColor(value))
                      .overlay(ui::If(chosen == value, ui::Circle().strokeBorder(Color::white(), {.lineWidth = 2})))
                      .frame(24, 24)
                      .onTap([swatch = swatch, value] { swatch.set(value); })
                      .accessibilityLabel("Swatch " + hexName(value)));
  }
  row.push_back(ui::Symbol("chevron.right")
                    .frame({.width = 24})
                    .contentShape(ui::Shape::rectangle())
                    .onTap([page] { page.set((page.get() + 1) % pageCount); })
                    .accessibilityLabel("Next swatches"));

  // The padding of 21 leaves 382 - 2 * 21 = 340 points inside, exactly the colour field's width,
  // so these figures have to change together.
  return ui::VStack(16,
                    {
                        ui::HStack(6, std::move(modes)),
                        View(ColorField{swatch}).frame(340, 220),
                        ui::HStack(5.5, std::move(row)),
                        ui::Text(std::string(kPages[static_cast<std::size_t>(shown)].title))
                            .font(Font::system(11, Font::Weight::semibold))
                            .foreground(sidebarlook::pageTitle),
                    })
      .padding(21)
      .frame({.width = width})
      .foreground(Color::white())
      .colorScheme(ui::ColorScheme::dark);
}

}  // namespace app
