/*
 * Builds the shortcut rows once and lays them out as a two-column grid, marking those whose keys
 * are held elsewhere. `one` and `digits` give each entry both its display text and the chords
 * behind it, and `list` keeps the result for the rest of the run. `body` asks the model's services
 * for the taken labels at each build and passes them with each entry to `takenIn`. Matching goes
 * by label: a chord counts as taken when its text from `keys` is in that set.
 */
#include "Quorvel/Settings/ShortcutSettings.hpp"

#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Settings/Page.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"

namespace app {

using ui::Font;
using ui::View;

namespace {

using Chords = std::vector<base::KeyChord>;

// The note on a taken key: a warning, not an error.
constexpr ui::Color takenColor = ui::Color::rgb255(190, 90, 0);

// Used both for what the row shows and for the lookup in `taken`, so labels in that set must be
// spelled exactly as `base::describe` spells them to match.
std::string keys(const base::KeyChord& chord) { return base::describe(chord); }

// A row of one chord.
ShortcutSettings::Entry one(std::string action, const base::KeyChord& chord, std::string more = "") {
  // `more` goes into the shown text only. The chord stays bare, so a hint such as the swipe one
  // does not disturb the lookup of taken keys.
  return {std::move(action), keys(chord) + more, Chords{chord}};
}

// "Ctrl+1…Ctrl+9", and the nine chords.
ShortcutSettings::Entry digits(std::string action, base::Modifiers modifiers) {
  Chords chords;
  for (int n = 1; n <= 9; ++n) chords.push_back({base::digitKey(n), modifiers});
  // Braced initialisers run left to right, so the text is made from the first and last chord
  // before `chords` is moved away.
  return {std::move(action), keys(chords.front()) + "\u2026" + keys(chords.back()), std::move(chords)};
}

}  // namespace

const std::vector<ShortcutSettings::Entry>& ShortcutSettings::list() {
  namespace s = shortcuts;
  // The undo row is written out because it joins two chords, which neither helper does. Its text
  // and its chord list name the same pair and must be changed together.
  static const std::vector<Entry> entries{
      one("New Tab\u2026", s::newTab),
      one("Open Command Bar (edit this tab's address)", s::commandBarOnTab),
      one("Restore Last Closed Tab", s::reopenClosedTab),
      one("Archive Tab", s::closeTab),
      one("Pin/Unpin Tab", s::togglePin),
      one("Show/Hide Sidebar", s::toggleSidebar),
      one("Pause/Resume Quorvel", s::pause),
      one("Clear Unpinned Tabs", s::clearToday),
      {"Undo (move, merge, close)", keys(s::undo) + " / " + keys(s::undoGlobal), Chords{s::undo, s::undoGlobal}},
      digits("Go to Sidebar Item 1\u20269", s::goToItem),
      digits("Go to Space 1\u20269", s::goToSpace),
      one("Next Space", s::nextSpace, "  or two-finger swipe"),
      one("Previous Space", s::previousSpace, "  or two-finger swipe"),
      one("Next Tab", s::nextTab),
      one("Previous Tab", s::previousTab),
      one("Add Split View", s::newSplit),
      one("Close this Split Pane", s::separateSplit),
      one("Copy URL", s::copyURL),
      one("Copy URL as Markdown", s::copyMarkdownURL),
      one("View Library", s::library),
      one("View Downloads", s::downloads),
      one("Settings\u2026", s::settings),
  };
  return entries;
}

std::vector<std::string> ShortcutSettings::takenIn(const Entry& entry, const std::set<std::string>& taken) {
  std::vector<std::string> labels;
  for (const base::KeyChord& chord : entry.chords) {
    // Labels come out in the order of the entry's chords, not in the set's order.
    if (taken.contains(keys(chord))) labels.push_back(keys(chord));
  }
  return labels;
}

View ShortcutSettings::body(ui::Ctx&) const {
  // Asked once per build and shared by the rows, so they all reflect the same answer.
  const std::set<std::string> taken = model ? model->services().takenShortcuts() : std::set<std::string>{};
  std::vector<View> cells;
  for (const Entry& entry : list()) {
    // The grid fills two columns in order, so each entry must add exactly two cells; one more or
    // fewer would shift the rows after it.
    cells.push_back(ui::Text(entry.action).font(Font::system(13)));
    std::vector<std::string> held = takenIn(entry, taken);
    if (held.empty()) {
      cells.push_back(ui::Text(entry.keys).font(Font::system(12)).foreground(settings::secondaryText));
      continue;
    }
    // Stays empty when all the row's chords are held, which includes any held row of a single
    // chord. With two of nine digits held it becomes " (Ctrl+1, Ctrl+3)": the empty string picks
    // the opening bracket first, then commas.
    std::string which;
    // Of several keys, the note says which.
    if (held.size() < entry.chords.size()) {
      for (const std::string& label : held) which += (which.empty() ? " (" : ", ") + label;
      which += ")";
    }
    cells.push_back(ui::VStack(ui::HorizontalAlignment::leading, 2,
                               {
                                   ui::Text(entry.keys).font(Font::system(12)).foreground(settings::secondaryText),
                                   ui::Text(std::string(takenNote) + which)
                                       .font(Font::system(11))
                                       .foreground(takenColor),
                               }));
  }
  return Page{{
      ui::Text("Default Shortcuts").font(Font::system(15, Font::Weight::semibold)),
      ui::Text("They work while the sidebar or one of its tabs is in front. Everything else goes to the web page.")
          .font(Font::system(12))
          .foreground(settings::secondaryText)
          .padding(ui::Edges::bottom, 8),
      ui::Grid({ui::GridItem::fixed(290), ui::GridItem::flexible()}, 30, 6, std::move(cells),
               ui::Alignment::leading()),
  }};
}

}  // namespace app
