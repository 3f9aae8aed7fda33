#pragma once

// The Advanced page: export of the layout (Spaces, tabs and routes) as a
// JSON file, import of the Arc browser's Spaces, and showing the data folder
// in the file manager.
//
// Export asks where to save ("Quorvel Spaces.json" proposed) and writes the
// layout pretty-printed with sorted keys and "/" escaped, atomically and
// readable by the owner only. A target that is a link, a folder or anything
// but a plain file is refused, and a write that fails (a full or read-only
// file system) leaves any file there as it was; either way the row says why.
// A cancelled dialog writes nothing; a place the desktop's chooser offers
// that is no local file is refused, and the row says so.
//
// Import reads the Arc folder leniently, so damaged parts are passed over
// and the sound ones come in; the row then says how many Spaces were added.
// A sidebar file that cannot be read at all is told apart from none.

#include <filesystem>
#include <string>

#include "Base/Result.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "UI/Views.hpp"

namespace app {

struct AdvancedSettings {
  SettingsModel* model = nullptr;

  static constexpr std::string_view exportName = "Quorvel Spaces.json";

  // The export's text.
  static base::Result<std::string> exportText(const sidebar::ArcLayout& layout);
  // Writes the export to `path`; fails, changing nothing there, for a target
  // that is not a plain file or a write that fails.
  static base::Status writeExport(const sidebar::ArcLayout& layout, const std::filesystem::path& path);

  // "Export Data…", "Import" and "Reveal".
  static void exportData(SettingsModel& model);
  static void importFromArc(SettingsModel& model);
  static void reveal(SettingsModel& model);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
