#include "Quorvel/Settings/ShortcutSettings.hpp"

#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Settings/Page.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

using ui::Font;
using ui::View;

namespace {

std::string keys(const base::KeyChord& chord) { return base::describe(chord); }

// "Ctrl+1…Ctrl+9".
std::string digits(base::Modifiers modifiers) {
  return keys({base::digitKey(1), modifiers}) + "\u2026" + keys({base::digitKey(9), modifiers});
}

}  // namespace

const std::vector<ShortcutSettings::Entry>& ShortcutSettings::list() {
  namespace s = shortcuts;
  static const std::vector<Entry> entries{
      {"New Tab\u2026", keys(s::newTab)},
      {"Open Command Bar (edit this tab's address)", keys(s::commandBarOnTab)},
      {"Restore Last Closed Tab", keys(s::reopenClosedTab)},
      {"Archive Tab", keys(s::closeTab)},
      {"Pin/Unpin Tab", keys(s::togglePin)},
      {"Show/Hide Sidebar", keys(s::toggleSidebar)},
      {"Pause/Resume Quorvel", keys(s::pause)},
      {"Clear Unpinned Tabs", keys(s::clearToday)},
      {"Undo (move, merge, close)", keys(s::undo) + " / " + keys(s::undoGlobal)},
      {"Go to Sidebar Item 1\u20269", digits(s::goToItem)},
      {"Go to Space 1\u20269", digits(s::goToSpace)},
      {"Next Space", keys(s::nextSpace) + "  or two-finger swipe"},
      {"Previous Space", keys(s::previousSpace) + "  or two-finger swipe"},
      {"Next Tab", keys(s::nextTab)},
      {"Previous Tab", keys(s::previousTab)},
      {"Add Split View", keys(s::newSplit)},
      {"Close this Split Pane", keys(s::separateSplit)},
      {"Copy URL", keys(s::copyURL)},
      {"Copy URL as Markdown", keys(s::copyMarkdownURL)},
      {"View Library", keys(s::library)},
      {"View Downloads", keys(s::downloads)},
      {"Settings\u2026", keys(s::settings)},
  };
  return entries;
}

View ShortcutSettings::body(ui::Ctx&) const {
  std::vector<View> cells;
  for (const Entry& entry : list()) {
    cells.push_back(ui::Text(entry.action).font(Font::system(13)));
    cells.push_back(ui::Text(entry.keys).font(Font::system(12)).foreground(settings::secondaryText));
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
