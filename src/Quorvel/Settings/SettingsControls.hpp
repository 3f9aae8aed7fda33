#pragma once

// The controls of the settings pages, drawn in the light appearance of an
// ordinary preferences window: a switch, a pop-up menu, a text field with a
// rounded border and a push button. The switch and the pop-up menu follow the
// colour scheme they are shown in, so the dark welcome window uses them too. The pop-up menu keeps its entries as
// data, so tests choose an entry without opening a window.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UI/Views.hpp"

namespace app::settings {

// Colours of the pages.
inline constexpr ui::Color primaryText = ui::Color::gray(0.1);
inline constexpr ui::Color secondaryText = ui::Color::gray(0.1, 0.55);
inline constexpr ui::Color windowBackground = ui::Color::gray(0.95);
inline constexpr ui::Color controlFill = ui::Color::white();
inline constexpr ui::Color controlBorder = ui::Color::gray(0, 0.18);
inline constexpr ui::Color accent = ui::Color::rgb255(10, 100, 230);

// An on/off switch; a click turns it over. Its label is hidden but names it
// for accessibility.
struct Switch {
  std::string label;
  bool on = false;
  std::function<void(bool on)> changed;

  static constexpr double width = 32;
  static constexpr double height = 18;

  ui::View body(ui::Ctx& ctx) const;
};

// A pop-up menu showing the chosen entry; a press opens the entries with the
// chosen one ticked. Entries are (title, value) pairs; a heading groups the
// entries after it under a section title (not choosable), and sections are
// divided. A value that matches no entry shows no entry as chosen.
struct PopUpMenu {
  struct Entry {
    std::string title;
    std::string value;
    bool heading = false;
    bool operator==(const Entry&) const = default;
  };

  std::string label;  // hidden; names the menu for accessibility
  std::vector<Entry> entries;
  std::string selected;
  std::function<void(const std::string& value)> choose;
  double width = 160;

  // The title shown: the first entry with the selected value; empty when none.
  std::string shownTitle() const;
  // The menu the press opens.
  ui::Menu menu() const;

  ui::View body(ui::Ctx& ctx) const;
};

// A one-line text field in a white rounded box with a thin border.
ui::View RoundedField(std::string placeholder, ui::Binding<std::string> text,
                      std::optional<ui::Binding<bool>> focus = std::nullopt);

// A rounded field over a value that the model may store differently from
// how it was typed (trimmed, split, refused when empty): while the field has
// the focus it shows its own text, exactly as typed, and passes every edit
// on to `text`; without the focus it shows what `text` reads.
struct KeptField {
  std::string placeholder;
  ui::Binding<std::string> text;

  ui::View body(ui::Ctx& ctx) const;
};

// A push button: its title on a white rounded box with a thin border.
ui::View PushButton(std::string title, std::function<void()> action, std::string symbol = {});

// A file dialog's folder: a "Where:" line with its path and an "Up" button,
// and the scrolling list of its entries (kept apart per folder).
ui::View FolderLine(const std::string& folder, std::function<void()> up);
ui::View FolderList(const std::string& folder, std::vector<ui::View> entries);
// One entry of that list: a folder or a file by name, tinted when `picked`;
// a tap runs `tap` (open the folder, pick the file).
ui::View FolderEntry(const std::string& name, bool folder, bool picked, std::function<void()> tap);

// The body of a file dialog window: its rows on the window's background,
// Escape cancelling and Return confirming as the dialog's two buttons do.
ui::View DialogColumn(std::vector<ui::View> rows, std::function<void()> cancel, std::function<void()> confirm);

}  // namespace app::settings
