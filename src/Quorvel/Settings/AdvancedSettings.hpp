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
// Import reads Arc's files leniently, so damaged parts are passed over and
// the sound ones come in; the row then says how many Spaces were added. They
// come from Arc's folder ("Import"), or from a sidebar file, or the folder
// holding one, that the user chooses ("Choose File…": Arc's files copied
// from another computer). A sidebar file that cannot be read at all is told
// apart from none. Either way the Spaces go into the sidebar's browser
// profiles, never into Safari's.

#include <filesystem>
#include <string>

#include "Base/Result.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/SidebarState.hpp"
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

  // "Export Data…", "Import" and "Show in Files".
  static void exportData(SettingsModel& model);
  static void importFromArc(SettingsModel& model);
  // Asks for Arc's sidebar file (or its folder), then imports from it.
  static void chooseArcFile(SettingsModel& model);
  static void importFrom(SettingsModel& model, const std::filesystem::path& chosen);
  // Merges the layout through an import plan whose targets are the state's
  // profiles tied to a browser profile, else those other than Safari's
  // (none: "Default"); the Spaces added.
  static int merge(sidebar::SidebarState& state, sidebar::ArcLayout arc);
  static void reveal(SettingsModel& model);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
