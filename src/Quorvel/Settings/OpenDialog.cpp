/*
 * Fills the shared dialog window with a prompt, the folder's rows and the buttons, all working on
 * one Model. Both ways of asking end in run, directly or as the fallback of the desktop's chooser,
 * and the result travels back through the model's answer.
 */
#include "Quorvel/Settings/OpenDialog.hpp"

#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

namespace fs = std::filesystem;
using ui::View;

OpenDialog::Model::Model(fs::path folder, std::string prompt, Done done)
    : FolderBrowser(std::move(folder), std::move(done)), prompt_(std::move(prompt)) {}

void OpenDialog::Model::choose() {
  // With "b.txt" picked in "/home/a" the answer is "/home/a/b.txt"; with nothing picked it is
  // "/home/a".
  const std::optional<std::string> file = picked();
  answer(file ? folder() / *file : folder());
}

View OpenDialog::Content::body(ui::Ctx&) const {
  std::shared_ptr<Model> m = model;
  std::vector<View> column{ui::Text(m->prompt()).font(ui::Font::system(13))};
  for (View& row : folderRows(m, [m](const std::string& name) {
         return settings::FolderEntry(name, false, m->picked() == name, [m, name] { m->pick(name); });
       })) {
    column.push_back(std::move(row));
  }
  column.push_back(buttonRow(m, settings::PushButton("Open", [m] { m->choose(); })));
  return settings::DialogColumn(std::move(column), [m] { m->cancel(); }, [m] { m->choose(); });
}

void OpenDialog::run(fs::path folder, std::string title, std::string prompt, Done done) {
  // The model is shared between the window's base class and the content, whose handlers hold it
  // too.
  auto model = std::make_shared<Model>(std::move(folder), std::move(prompt), std::move(done));
  show(model, View(Content{model}), std::move(title), platform::Resizable::no);
}

void OpenDialog::runPreferringPortal(platform::PortalFileChooser& portal, fs::path folder, std::string title,
                                     std::string prompt, std::function<void(Choice)> done) {
  // The title is copied into the fallback and not moved, because the same call also passes it to
  // the chooser.
  portal.openFile(title, portalAnswer(
                             [this, folder = std::move(folder), title, prompt = std::move(prompt)](Done answer) {
                               run(folder, title, prompt, std::move(answer));
                             },
                             std::move(done)));
}

}  // namespace app
