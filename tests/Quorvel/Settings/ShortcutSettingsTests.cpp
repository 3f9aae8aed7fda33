/*
 * Checks the shortcuts page as a plain list, as laid-out rows and as a live view of keys that
 * other programs hold. The layout test walks ShortcutSettings::list() itself, so the wording is
 * pinned down in one table and a changed shortcut needs an edit only there. The last test drives
 * the page the way the settings window does, from a service through the model to the view, with an
 * observed set as the source.
 */
#include <gtest/gtest.h>

#include "Base/Observed.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Quorvel/Settings/ShortcutSettings.hpp"

using app::ShortcutSettings;
using Entry = app::ShortcutSettings::Entry;

// Written out in full instead of derived, so any change to a name, a key or the order shows up
// here.
TEST(ShortcutSettings, ListsTheTwentyTwoShortcutsInLinuxKeyNames) {
  const std::vector<Entry> expected{
      {"New Tab\u2026", "Ctrl+T"},
      {"Open Command Bar (edit this tab's address)", "Ctrl+L"},
      {"Restore Last Closed Tab", "Ctrl+Shift+T"},
      {"Archive Tab", "Ctrl+W"},
      {"Pin/Unpin Tab", "Ctrl+D"},
      {"Show/Hide Sidebar", "Ctrl+S"},
      {"Pause/Resume Quorvel", "Ctrl+Alt+Super+S"},
      {"Clear Unpinned Tabs", "Ctrl+Shift+K"},
      {"Undo (move, merge, close)", "Ctrl+Z / Super+Z"},
      {"Go to Sidebar Item 1\u20269", "Ctrl+1\u2026Ctrl+9"},
      {"Go to Space 1\u20269", "Super+1\u2026Super+9"},
      {"Next Space", "Ctrl+Alt+\u2192  or two-finger swipe"},
      {"Previous Space", "Ctrl+Alt+\u2190  or two-finger swipe"},
      {"Next Tab", "Ctrl+Alt+\u2193"},
      {"Previous Tab", "Ctrl+Alt+\u2191"},
      {"Add Split View", "Super+Shift+="},
      {"Close this Split Pane", "Super+Shift+-"},
      {"Copy URL", "Ctrl+Shift+C"},
      {"Copy URL as Markdown", "Ctrl+Alt+Shift+C"},
      {"View Library", "Ctrl+Shift+L"},
      {"View Downloads", "Ctrl+Shift+J"},
      {"Settings\u2026", "Ctrl+,"},
  };
  EXPECT_EQ(ShortcutSettings::list(), expected);
}

TEST(ShortcutSettings, ThePageShowsEveryRowInOrderAndTakesNoKey) {
  ui::TestHost host(ShortcutSettings{}, {app::SettingsWindow::width, 900});
  // Below any row's top, so a first row at y = 0 still passes the strict comparison.
  double previous = -1;
  for (const Entry& entry : ShortcutSettings::list()) {
    const ui::Node* action = host.findText(entry.action);
    const ui::Node* keys = host.findText(entry.keys);
    ASSERT_NE(action, nullptr) << entry.action;
    ASSERT_NE(keys, nullptr) << entry.keys;
    // Tops must strictly grow, which proves both the order and that no two rows share a line.
    EXPECT_GT(action->frame().y(), previous) << entry.action;
    // The name and its keys sit on one line when their middles agree within a point.
    EXPECT_NEAR(action->frame().midY(), keys->frame().midY(), 1) << entry.action;
    previous = action->frame().y();
  }
  // Two chords from the list and Escape. The page just describes shortcuts; a key it swallowed
  // would not get on to the window, which closes on Escape.
  for (const ui::KeyChord& chord : {ui::KeyChord{ui::Key::t, ui::Modifiers::control()},
                                    ui::KeyChord{ui::Key::comma, ui::Modifiers::control()},
                                    ui::KeyChord{ui::Key::escape, ui::Modifiers::none()}}) {
    EXPECT_FALSE(host.key(chord.key, chord.modifiers)) << chord;
  }
}

TEST(ShortcutSettings, ARowWhoseKeysAnotherProgramHoldsSaysSoAndFollowsTheChange) {
  // Declared before the model and the host because the service below holds a reference to it.
  base::Observed<std::set<std::string>> taken;
  actionsupport::RecordingController controller;
  app::SettingsServices services = controller.settingsServices();
  // Reads the set at the time of the call, which lets the page notice later changes.
  services.takenShortcuts = [&taken] { return taken(); };
  app::SettingsModel model(std::move(services));
  ui::TestHost host(ShortcutSettings{&model}, {app::SettingsWindow::width, 900});
  EXPECT_EQ(host.findText(ShortcutSettings::takenNote), nullptr);

  // One key of a single-key row; two of the nine of a digit row; a key of
  // no row.
  taken.set({"Ctrl+Alt+\u2193", "Super+2", "Super+7", "Ctrl+Alt+F12"});
  // Looks for the bare note, the form of a row with a single key. The digit row's note carries a
  // suffix and is found separately.
  const ui::Node* whole = host.findText(ShortcutSettings::takenNote);
  ASSERT_NE(whole, nullptr);
  // In the Next Tab row, before the next row.
  EXPECT_GT(whole->frame().midY(), host.frameOfText("Next Tab").minY());
  EXPECT_LT(whole->frame().midY(), host.frameOfText("Previous Tab").minY());
  // A digit row stands for nine keys, so its note names the held ones: Super+2 and Super+7.
  EXPECT_NE(host.findText(std::string(ShortcutSettings::takenNote) + " (Super+2, Super+7)"), nullptr);
  // Two notes for four held keys: one for Next Tab, one shared by both digits, and none for
  // Ctrl+Alt+F12, which is in no row.
  EXPECT_EQ(host.findAll([](const ui::Node& node) { return node.text().starts_with(ShortcutSettings::takenNote); }).size(),
            2u);

  // Freed again: the notes go.
  taken.set({});
  EXPECT_EQ(host.findText(ShortcutSettings::takenNote), nullptr);
}
