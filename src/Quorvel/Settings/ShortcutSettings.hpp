#pragma once

// The Shortcuts page: the sidebar's shortcuts, for reading only. Each row
// names an action and its keys as Linux names them ("Ctrl+Shift+T"), taken
// from the one shortcut table, so the page never disagrees with the keys
// that work; a row whose keys another program holds says so. It reacts to
// no key.

#include <set>
#include <string>
#include <vector>

#include "Base/Key.hpp"
#include "UI/Views.hpp"

namespace app {

class SettingsModel;

struct ShortcutSettings {
  struct Entry {
    std::string action;
    std::string keys;
    // The chords the row names.
    std::vector<base::KeyChord> chords = {};
    // Rows read the same when they say the same.
    bool operator==(const Entry& other) const { return action == other.action && keys == other.keys; }
  };
  // The 22 rows, in order.
  static const std::vector<Entry>& list();
  // The labels of the row's chords that are among `taken`.
  static std::vector<std::string> takenIn(const Entry& entry, const std::set<std::string>& taken);
  // Shown beside a row whose keys are taken.
  static constexpr std::string_view takenNote = "Taken by another program";

  // Where the taken keys come from; none: no key is taken.
  SettingsModel* model = nullptr;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
