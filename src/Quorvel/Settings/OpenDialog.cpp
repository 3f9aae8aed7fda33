#include "Quorvel/Settings/OpenDialog.hpp"

#include "Quorvel/Settings/DialogWindow.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

namespace fs = std::filesystem;
using ui::Font;
using ui::View;

OpenDialog::Model::Model(fs::path folder, std::string prompt, Done done)
    : prompt_(std::move(prompt)), done_(std::move(done)) {
  go(std::move(folder));
}

void OpenDialog::Model::go(fs::path folder) {
  folder_.set(folder);
  entries_.set(SaveDialog::list(folder));
  picked_.set(std::nullopt);
}

void OpenDialog::Model::open(const std::string& folderName) { go(folder() / folderName); }

void OpenDialog::Model::up() {
  if (folder().has_parent_path() && folder().parent_path() != folder()) go(folder().parent_path());
}

void OpenDialog::Model::pick(const std::string& fileName) { picked_.set(fileName); }

void OpenDialog::Model::choose() {
  const std::optional<std::string> file = picked();
  answer(file ? folder() / *file : folder());
}

void OpenDialog::Model::cancel() { answer(std::nullopt); }

void OpenDialog::Model::answer(std::optional<fs::path> path) {
  if (answered_) return;
  answered_ = true;
  // Moved out first: the answer may start another request.
  Done done = std::move(done_);
  if (onAnswered) onAnswered();
  if (done) done(std::move(path));
}

namespace {

View entryRow(const std::shared_ptr<OpenDialog::Model>& m, const SaveDialog::Entry& entry) {
  const std::string name = entry.name;
  if (entry.folder) return settings::FolderEntry(name, true, false, [m, name] { m->open(name); });
  return settings::FolderEntry(name, false, m->picked() == name, [m, name] { m->pick(name); });
}

}  // namespace

View OpenDialog::Content::body(ui::Ctx&) const {
  std::shared_ptr<Model> m = model;
  std::vector<View> rows;
  for (const SaveDialog::Entry& entry : m->entries()) rows.push_back(entryRow(m, entry));
  std::vector<View> column{
      ui::Text(m->prompt()).font(Font::system(13)),
      settings::FolderLine(m->folder().string(), [m] { m->up(); }),
      settings::FolderList(m->folder().string(), std::move(rows)),
      ui::HStack(ui::VerticalAlignment::center, 8,
                 {
                     ui::Spacer(),
                     settings::PushButton("Cancel", [m] { m->cancel(); }),
                     settings::PushButton("Open", [m] { m->choose(); }),
                 }),
  };
  return settings::DialogColumn(std::move(column), [m] { m->cancel(); }, [m] { m->choose(); });
}

OpenDialog::OpenDialog(WindowContext& context) : context_(context) {}

OpenDialog::~OpenDialog() {
  if (model_) model_->cancel();
}

void OpenDialog::run(fs::path folder, std::string title, std::string prompt, Done done) {
  if (model_) model_->cancel();
  subscriptions_.clear();
  host_.reset();
  auto model = std::make_shared<Model>(std::move(folder), std::move(prompt), std::move(done));
  model_ = model;
  host_ = openDialogWindow(context_,
                           platform::WindowOptions{.kind = platform::WindowKind::window,
                                                   .frame = {0, 0, width, height},
                                                   .title = std::move(title),
                                                   .resizable = platform::Resizable::no},
                           Content{model}, [model] { model->cancel(); }, subscriptions_);
  // An answer closes the window.
  model->onAnswered = [host = host_.get()] { host->close(); };
}

void OpenDialog::runPreferringPortal(platform::PortalFileChooser& portal, fs::path folder, std::string title,
                                     std::string prompt, std::function<void(Choice)> done) {
  using Outcome = platform::PortalFileChooser::Outcome;
  std::weak_ptr<OpenDialog*> self = self_;
  portal.openFile(title, [self, folder = std::move(folder), title, prompt = std::move(prompt),
                          done = std::move(done)](platform::PortalFileChooser::Answer answer) {
    switch (answer.outcome) {
      case Outcome::chosen: done(std::optional<fs::path>(answer.path)); return;
      case Outcome::cancelled: done(std::optional<fs::path>()); return;
      case Outcome::refused: done(base::Error{answer.problem}); return;
      case Outcome::failed: break;
    }
    if (auto alive = self.lock()) {
      (*alive)->run(folder, title, prompt, [done](std::optional<fs::path> chosen) { done(std::move(chosen)); });
    } else {
      done(std::optional<fs::path>());
    }
  });
}

}  // namespace app
