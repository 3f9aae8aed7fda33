/*
 * Checks a file name typed or picked in the dialog and turns it into one answered path. The
 * controls in the body write to the model, and both the "Save" button and Return go through
 * save(), which ignores an empty name, refuses a bad one, parks an existing one for the alert, or
 * answers. Only the alert's "Replace" button leads to confirmReplace(), which answers with the
 * parked name. The model is shared between the window's content and its callbacks, so the state
 * lives as long as either does.
 */
#include "Quorvel/Settings/SaveDialog.hpp"

#include <system_error>

#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

namespace fs = std::filesystem;
using ui::Font;
using ui::View;

SaveDialog::Model::Model(fs::path folder, std::string name, Done done)
    : FolderBrowser(std::move(folder), std::move(done)), name_(std::move(name)) {}

// Ends in one of four ways: nothing for an empty name, a problem line, a pending replacement, or
// the answer. The empty check is needed although the button is disabled then, because Return calls
// this directly.
void SaveDialog::Model::save() {
  const std::string& chosen = name();
  if (chosen.empty()) return;
  // The name must stay one entry of the shown folder: "notes/a.txt" would land in a sub-folder and
  // ".." would name the parent. Only the exact dot names are refused, so "..notes" passes.
  if (chosen.find('/') != std::string::npos || chosen == "." || chosen == "..") {
    problem_.set("A file name can't contain \"/\" or be \".\" or \"..\".");
    return;
  }
  const fs::path target = folder() / chosen;
  std::error_code error;
  // The link itself is examined, not its target, so a dangling symbolic link also counts as
  // existing and asks first. The error_code overload keeps a failed lookup from throwing.
  if (fs::exists(fs::symlink_status(target, error))) {
    replacing_.set(chosen);
    return;
  }
  answer(target);
}

void SaveDialog::Model::confirmReplace() {
  // Copied, not referenced, since the next line clears the value it comes from. With nothing
  // pending, no answer is given.
  const std::optional<std::string> file = replacing();
  replacing_.set(std::nullopt);
  if (file) answer(folder() / *file);
}

View SaveDialog::Content::body(ui::Ctx&) const {
  std::shared_ptr<Model> m = model;
  // A path such as "/" has no last component, so the whole path is shown in its place.
  const std::string folderName = m->folder().filename().empty() ? m->folder().string()
                                                                : m->folder().filename().string();
  std::vector<View> column{
      ui::HStack(ui::VerticalAlignment::center, 8,
                 {
                     ui::Text("Name:").font(Font::system(13)).frame({.width = 60, .alignment = ui::Alignment::trailing()}),
                     settings::RoundedField("Name", ui::Binding<std::string>([m] { return m->name(); },
                                                                             [m](std::string n) { m->setName(std::move(n)); }))
                         .accessibilityLabel("File name"),
                 }),
  };
  // Files are shown for reference; a tap takes the name.
  for (View& row : folderRows(m, [m](const std::string& name) {
         // The name is captured by value because the tap comes after this call has returned.
         return settings::FolderEntry(name, false, false, [m, name] { m->pick(name); })
             .foreground(settings::secondaryText);
       })) {
    column.push_back(std::move(row));
  }
  if (!m->problem().empty()) {
    column.push_back(ui::Text(m->problem()).font(Font::system(11)).foreground(ui::Color::rgb255(190, 30, 30)));
  }
  column.push_back(buttonRow(m, settings::PushButton("Save", [m] { m->save(); }).disabled(m->name().empty())));
  const std::optional<std::string> replacing = m->replacing();
  // The alert's texts are built on every pass, also with nothing pending, hence the fallback to an
  // empty name.
  return settings::DialogColumn(std::move(column), [m] { m->cancel(); }, [m] { m->save(); })
      .alert(replacing.has_value(), [m] { m->declineReplace(); },
             ui::Alert{.title = "\u201c" + replacing.value_or("") + "\u201d already exists. Do you want to replace it?",
                       .message = "A file with the same name already exists in \u201c" + folderName +
                                  "\u201d. Replacing it will overwrite its current contents.",
                       .buttons = {ui::AlertButton::destructive("Replace", [m] { m->confirmReplace(); }),
                                   ui::AlertButton::cancel("Cancel", [m] { m->declineReplace(); })},
                       .defaultButton = 0});
}

void SaveDialog::run(fs::path folder, std::string name, Done done) {
  auto model = std::make_shared<Model>(std::move(folder), std::move(name), std::move(done));
  show(model, View(Content{model}), "Save", platform::Resizable::yes);
}

void SaveDialog::runPreferringPortal(platform::PortalFileChooser& portal, fs::path folder, std::string name,
                                     std::function<void(Choice)> done) {
  // The fallback captures this dialog, which must therefore still exist when the portal answers.
  // The name is copied into it, not moved, because the same call also passes it to the portal and
  // the order in which arguments are evaluated is not fixed.
  portal.saveFile("Save", name, portalAnswer(
                                    [this, folder = std::move(folder), name](Done answer) {
                                      run(folder, name, std::move(answer));
                                    },
                                    std::move(done)));
}

}  // namespace app
