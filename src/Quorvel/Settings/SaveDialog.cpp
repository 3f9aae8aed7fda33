#include "Quorvel/Settings/SaveDialog.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "Quorvel/Settings/DialogWindow.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

namespace fs = std::filesystem;
using ui::Font;
using ui::View;

std::vector<SaveDialog::Entry> SaveDialog::list(const fs::path& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code kindError;
    entries.push_back({name, it->is_directory(kindError)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return a.name < b.name;
  });
  return entries;
}

fs::path SaveDialog::startFolder() {
  const char* home = std::getenv("HOME");
  const fs::path base = home && *home ? fs::path(home) : fs::current_path();
  std::error_code error;
  if (fs::is_directory(base / "Documents", error)) return base / "Documents";
  return base;
}

SaveDialog::Model::Model(fs::path folder, std::string name, Done done)
    : name_(std::move(name)), done_(std::move(done)) {
  go(std::move(folder));
}

void SaveDialog::Model::go(fs::path folder) {
  folder_.set(folder);
  entries_.set(list(folder));
  problem_.set("");
}

void SaveDialog::Model::open(const std::string& folderName) { go(folder() / folderName); }

void SaveDialog::Model::up() {
  if (folder().has_parent_path() && folder().parent_path() != folder()) go(folder().parent_path());
}

void SaveDialog::Model::pick(const std::string& fileName) { name_.set(fileName); }

void SaveDialog::Model::save() {
  const std::string& chosen = name();
  if (chosen.empty()) return;
  if (chosen.find('/') != std::string::npos || chosen == "." || chosen == "..") {
    problem_.set("A file name can't contain \"/\" or be \".\" or \"..\".");
    return;
  }
  const fs::path target = folder() / chosen;
  std::error_code error;
  if (fs::exists(fs::symlink_status(target, error))) {
    replacing_.set(chosen);
    return;
  }
  answer(target);
}

void SaveDialog::Model::confirmReplace() {
  const std::optional<std::string> file = replacing();
  replacing_.set(std::nullopt);
  if (file) answer(folder() / *file);
}

void SaveDialog::Model::cancel() { answer(std::nullopt); }

void SaveDialog::Model::answer(std::optional<fs::path> path) {
  if (answered_) return;
  answered_ = true;
  // Moved out first: the answer may start another request.
  Done done = std::move(done_);
  if (onAnswered) onAnswered();
  if (done) done(std::move(path));
}

View SaveDialog::Content::body(ui::Ctx&) const {
  std::shared_ptr<Model> m = model;
  std::vector<View> rows;
  for (const Entry& entry : m->entries()) {
    const std::string name = entry.name;
    if (entry.folder) {
      rows.push_back(settings::FolderEntry(name, true, false, [m, name] { m->open(name); }));
    } else {
      rows.push_back(
          settings::FolderEntry(name, false, false, [m, name] { m->pick(name); }).foreground(settings::secondaryText));
    }
  }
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
      settings::FolderLine(m->folder().string(), [m] { m->up(); }),
      settings::FolderList(m->folder().string(), std::move(rows)),
  };
  if (!m->problem().empty()) {
    column.push_back(ui::Text(m->problem()).font(Font::system(11)).foreground(ui::Color::rgb255(190, 30, 30)));
  }
  column.push_back(ui::HStack(ui::VerticalAlignment::center, 8,
                              {
                                  ui::Spacer(),
                                  settings::PushButton("Cancel", [m] { m->cancel(); }),
                                  settings::PushButton("Save", [m] { m->save(); }).disabled(m->name().empty()),
                              }));
  const std::optional<std::string> replacing = m->replacing();
  return settings::DialogColumn(std::move(column), [m] { m->cancel(); }, [m] { m->save(); })
      .alert(replacing.has_value(), [m] { m->declineReplace(); },
             ui::Alert{.title = "\u201c" + replacing.value_or("") + "\u201d already exists. Do you want to replace it?",
                       .message = "A file with the same name already exists in \u201c" + folderName +
                                  "\u201d. Replacing it will overwrite its current contents.",
                       .buttons = {ui::AlertButton::destructive("Replace", [m] { m->confirmReplace(); }),
                                   ui::AlertButton::cancel("Cancel", [m] { m->declineReplace(); })},
                       .defaultButton = 0});
}

SaveDialog::SaveDialog(WindowContext& context) : context_(context) {}

SaveDialog::~SaveDialog() {
  if (model_) model_->cancel();
}

void SaveDialog::run(fs::path folder, std::string name, Done done) {
  if (model_) model_->cancel();
  subscriptions_.clear();
  host_.reset();
  auto model = std::make_shared<Model>(std::move(folder), std::move(name), std::move(done));
  model_ = model;
  host_ = openDialogWindow(context_,
                           platform::WindowOptions{.kind = platform::WindowKind::window,
                                                   .frame = {0, 0, width, height},
                                                   .title = "Save"},
                           Content{model}, [model] { model->cancel(); }, subscriptions_);
  // An answer closes the window.
  model->onAnswered = [host = host_.get()] { host->close(); };
}

void SaveDialog::runPreferringPortal(platform::PortalFileChooser& portal, fs::path folder, std::string name,
                                     std::function<void(Choice)> done) {
  using Outcome = platform::PortalFileChooser::Outcome;
  std::weak_ptr<SaveDialog*> self = self_;
  portal.saveFile("Save", name,
                  [self, folder = std::move(folder), name, done = std::move(done)](
                      platform::PortalFileChooser::Answer answer) {
                    switch (answer.outcome) {
                      case Outcome::chosen: done(std::optional<fs::path>(answer.path)); return;
                      case Outcome::cancelled: done(std::optional<fs::path>()); return;
                      case Outcome::refused: done(base::Error{answer.problem}); return;
                      case Outcome::failed: break;
                    }
                    if (auto alive = self.lock()) {
                      (*alive)->run(folder, name, [done](std::optional<fs::path> chosen) { done(std::move(chosen)); });
                    } else {
                      done(std::optional<fs::path>());
                    }
                  });
}

}  // namespace app
