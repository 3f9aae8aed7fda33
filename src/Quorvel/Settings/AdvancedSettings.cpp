#include "Quorvel/Settings/AdvancedSettings.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "Base/Files.hpp"
#include "Base/JsonWriter.hpp"
#include "Base/Text.hpp"
#include "Quorvel/Onboarding/ArcPanel.hpp"
#include "Quorvel/Settings/Page.hpp"
#include "Quorvel/Settings/SettingRow.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "SidebarCore/ArcImportPlan.hpp"

namespace app {

using ui::View;

base::Result<std::string> AdvancedSettings::exportText(const sidebar::ArcLayout& layout) {
  base::Result<std::string> text = base::dumpJson(sidebar::writeJson(layout), base::JsonStyle::pretty);
  if (!text) return text;
  // A slash only ever stands inside a string in JSON text, where "\/" is
  // the same character.
  std::string escaped;
  escaped.reserve(text->size());
  for (char c : *text) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

base::Status AdvancedSettings::writeExport(const sidebar::ArcLayout& layout, const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    // Renaming over a link would replace the link, a folder cannot be
    // replaced by a file: neither is what the user chose to overwrite.
    if (S_ISLNK(info.st_mode)) return base::Status::failure(path.filename().string() + " is a link");
    if (S_ISDIR(info.st_mode)) return base::Status::failure(path.filename().string() + " is a folder");
    if (!S_ISREG(info.st_mode)) return base::Status::failure(path.filename().string() + " is not a plain file");
  } else if (errno != ENOENT) {
    return base::Status::failure("cannot reach " + path.string() + ": " + std::strerror(errno));
  }
  base::Result<std::string> text = exportText(layout);
  if (!text) return text.error();
  return base::atomicWrite(path, *text, 0600);
}

void AdvancedSettings::exportData(SettingsModel& model) {
  SettingsModel* m = &model;
  model.setExportStatus(std::nullopt);
  model.services().chooseSaveFile(std::string(exportName), [m](SettingsServices::SaveChoice chosen) {
    // The user picked a place and must learn that nothing was written there.
    if (!chosen) {
      m->setExportStatus("Couldn't export: " + chosen.message());
      return;
    }
    sidebar::SidebarState* state = m->state();
    if (!*chosen || !state) return;
    base::Status written = writeExport(state->layout(), **chosen);
    m->setExportStatus(written ? std::optional<std::string>()
                               : std::optional<std::string>("Couldn't export: " + written.message()));
  });
}

int AdvancedSettings::merge(sidebar::SidebarState& state, sidebar::ArcLayout arc) {
  // The Spaces go into the profiles a browser here opens, Arc's profiles
  // paired with them in order: those tied to a browser profile, else any but
  // Safari's; without any, into the sidebar's "Default". A placeholder tied
  // to nothing (a window's fresh "Default") takes no Space from a sidebar
  // that has a browser profile.
  std::vector<std::string> bound, others;
  for (const sidebar::Profile& profile : state.profiles()) {
    if (profile.browserKind() == sidebar::BrowserKind::safari || profile.key == sidebar::SidebarState::safariProfile)
      continue;
    (profile.chromeFolder || profile.extensionID ? bound : others).push_back(profile.key);
  }
  const std::vector<std::string>& targets = bound.empty() ? others : bound;
  sidebar::ArcImportPlan plan(std::move(arc), state.layout(), targets);
  plan.includeAll(true);
  return state.importArc(plan);
}

namespace {

// "Added 2 Spaces.", with what the read moved up of what came in.
std::string added(int n, const sidebar::ArcImport::ReadReport& read) {
  std::string text = "Added " + base::counted(n, "Space") + ".";
  if (n < 1) return text;
  if (std::optional<std::string> moved = ArcPanel::movedUpText(read.movedUp)) text += " " + *moved;
  return text;
}

}  // namespace

void AdvancedSettings::importFromArc(SettingsModel& model) {
  sidebar::SidebarState* state = model.state();
  if (!state) return;
  const std::filesystem::path folder =
      model.services().arcFolder ? model.services().arcFolder() : sidebar::ArcImport::importFolder();
  sidebar::ArcImport::ReadReport read;
  base::Result<sidebar::ArcLayout> loaded = sidebar::ArcImport::load(folder, &read);
  if (!loaded) {
    // A sidebar file that is there but cannot be read is not "no data": the
    // user is told it was found and left alone.
    std::error_code error;
    const bool present = std::filesystem::exists(folder / sidebar::ArcImport::sidebarFileName, error);
    model.setImported(present ? "Arc's sidebar file could not be read, so nothing was imported."
                              : "No Arc data found in " + folder.string() +
                                    ". Choose Arc's StorableSidebar.json copied from another computer with "
                                    "\u201cChoose File\u2026\u201d.");
    return;
  }
  model.setImported(added(merge(*state, std::move(*loaded)), read));
}

void AdvancedSettings::importFrom(SettingsModel& model, const std::filesystem::path& chosen) {
  sidebar::SidebarState* state = model.state();
  if (!state) return;
  std::error_code error;
  const bool folder = std::filesystem::is_directory(chosen, error);
  const std::filesystem::path file = folder ? chosen / sidebar::ArcImport::sidebarFileName : chosen;
  sidebar::ArcImport::ReadReport read;
  base::Result<sidebar::ArcLayout> loaded = sidebar::ArcImport::loadFile(file, &read);
  if (!loaded) {
    const bool present = std::filesystem::exists(file, error);
    if (folder && !present) {
      model.setImported("That folder holds no StorableSidebar.json, so nothing was imported.");
    } else {
      model.setImported(file.filename().string() + " isn't an Arc sidebar file that can be read, so nothing was "
                        "imported.");
    }
    return;
  }
  model.setImported(added(merge(*state, std::move(*loaded)), read));
}

void AdvancedSettings::chooseArcFile(SettingsModel& model) {
  SettingsModel* m = &model;
  model.services().chooseOpenFile(
      "Import from Arc", "Choose Arc's StorableSidebar.json, or the folder that holds it.",
      [m](SettingsServices::OpenChoice chosen) {
        if (!chosen) {
          m->setImported("Couldn't import: " + chosen.message());
          return;
        }
        if (*chosen) importFrom(*m, **chosen);
      });
}

void AdvancedSettings::reveal(SettingsModel& model) { (void)model.services().reveal(model.services().dataFolder); }

View AdvancedSettings::body(ui::Ctx&) const {
  SettingsModel* m = model;
  return Page{{
      SettingRow{.icon = "square.and.arrow.up",
                 .label = "Export your Spaces, tabs and routes as a file",
                 .note = m->exportStatus(),
                 .control = settings::PushButton("Export Data\u2026", [m] { exportData(*m); })},
      ui::Divider(),
      SettingRow{.icon = "square.and.arrow.down",
                 .label = "Import from Arc",
                 .note = m->imported().value_or(
                     "Adds Arc's Spaces that aren't here yet, from Arc's folder or from its StorableSidebar.json "
                     "copied from another computer. Arc itself is only read, never changed."),
                 .control = ui::HStack(ui::VerticalAlignment::center, 8,
                                       {
                                           settings::PushButton("Choose File\u2026", [m] { chooseArcFile(*m); }),
                                           settings::PushButton("Import", [m] { importFromArc(*m); }),
                                       })},
      ui::Divider(),
      SettingRow{.icon = "folder",
                 .label = "Show the sidebar's data folder in the file manager",
                 .note = "Encrypted; only this computer can read it.",
                 .control = settings::PushButton("Show in Files", [m] { reveal(*m); })},
  }};
}

}  // namespace app
