/*
 * Checks the dialog that picks where to save. A model test sets a folder and a name, calls save()
 * and looks at the collected answers; an existing file puts the model into a replacing state that
 * must be confirmed or declined before anything is answered. The later tests do the same through
 * the dialog's content in a test host, by clicking and typing, and one writes a picture.
 */
#include <gtest/gtest.h>

#include "Quorvel/Settings/FileDialogSupport.hpp"
#include "Quorvel/Settings/SaveDialog.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

using app::SaveDialog;
namespace fs = std::filesystem;

using filedialogtest::Answers;
using filedialogtest::Folder;

TEST(SaveDialog, SavingANewNameAnswersItsPathOnce) {
  Folder folder;
  Answers answers;
  SaveDialog::Model model(folder.root.path(), "Quorvel Spaces.json", answers.done());
  model.open("Reports");
  EXPECT_EQ(model.folder(), folder.root / "Reports");
  model.setName("export.json");
  model.save();
  // The first save() has answered, so neither the repeat nor the cancel may add a second answer.
  model.save();
  model.cancel();
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "Reports" / "export.json"}));
}

TEST(SaveDialog, AnExistingFileIsReplacedOnlyAfterTheUserSaysSo) {
  Folder folder;
  Answers answers;
  SaveDialog::Model model(folder.root.path(), "Quorvel Spaces.json", answers.done());
  // The proposed name already exists in the folder, so save() answers nothing and holds the name
  // in replacing().
  model.save();
  EXPECT_EQ(model.replacing(), "Quorvel Spaces.json");
  EXPECT_TRUE(answers.given.empty());
  model.declineReplace();
  EXPECT_EQ(model.replacing(), std::nullopt);
  EXPECT_TRUE(answers.given.empty()) << "still choosing";

  // Picking a listed file puts its name in the field, so the next save() meets an existing file
  // again and needs confirmReplace() to answer.
  model.pick("notes.txt");
  EXPECT_EQ(model.name(), "notes.txt");
  model.save();
  model.confirmReplace();
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "notes.txt"}));
}

TEST(SaveDialog, NamesThatLeaveTheFolderAreRefusedWithAReason) {
  Folder folder;
  Answers answers;
  SaveDialog::Model model(folder.root.path(), "", answers.done());
  model.save();
  EXPECT_TRUE(model.problem().empty()) << "an empty name does nothing";
  // Two names contain a separator and two are the special folder names, so joined to the folder
  // they would not name a file directly in it.
  for (const char* name : {"../escape.json", "a/b.json", ".", ".."}) {
    model.setName(name);
    model.save();
    EXPECT_FALSE(model.problem().empty()) << name;
  }
  EXPECT_TRUE(answers.given.empty());
  model.up();
  EXPECT_EQ(model.folder(), folder.root.path().parent_path());
  // The last name tried, "..", left a problem behind, so this shows that up() clears it.
  EXPECT_TRUE(model.problem().empty()) << "a new folder starts afresh";
}

namespace {

// The dialog's content over a model in a fresh folder, proposing `name`.
struct Shown {
  explicit Shown(std::string name)
      : model(std::make_shared<SaveDialog::Model>(folder.root.path(), std::move(name), answers.done())) {}
  // Members are built in this order: the model needs `folder` and `answers`, and `host` needs the
  // model. The tests also unpack the struct by position, so a new order would change their names'
  // meaning.
  Folder folder;
  Answers answers;
  std::shared_ptr<SaveDialog::Model> model;
  ui::TestHost host{SaveDialog::Content{model}, {SaveDialog::width, SaveDialog::height}};
};

}  // namespace

TEST(SaveDialog, TypingANameAndPressingSaveAnswers) {
  Shown shown("");
  // Bound by reference, so these are the fixture's own members and not copies.
  auto& [folder, answers, model, host] = shown;
  host.click(host.frameOfLabel("folder: Archive").center());
  EXPECT_EQ(model->folder(), folder.root / "Archive");
  host.click(host.frameOfLabel("File name").center());
  host.type("mine.json");
  host.click(host.frameOfLabel("Save").center());
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "Archive" / "mine.json"}));
}

TEST(SaveDialog, ConfirmingTheReplaceAlertAnswers) {
  Shown shown("Quorvel Spaces.json");
  auto& [folder, answers, model, host] = shown;
  // No name is typed: the proposed one exists already, so Save brings up the alert instead of an
  // answer.
  host.click(host.frameOfLabel("Save").center());
  (void)host.root();
  ASSERT_EQ(host.popups().size(), 1u);
  // The alert is a host of its own, with its own frames to click.
  ui::TestHost& alert = host.popup(0);
  EXPECT_NE(alert.findText("\u201cQuorvel Spaces.json\u201d already exists. Do you want to replace it?"), nullptr);
  alert.click(alert.frameOfText("Replace").center());
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "Quorvel Spaces.json"}));
}

// A PNG of the dialog for a person to look at, with the system font.
TEST(SaveDialogPictures, TheDialog) {
  Folder folder;
  Answers answers;
  auto model = std::make_shared<SaveDialog::Model>(folder.root.path(), "Quorvel Spaces.json", answers.done());
  ui::PangoTextEngine text;
  ui::TestHost host(SaveDialog::Content{model}, {SaveDialog::width, SaveDialog::height}, {.text = &text});
  EXPECT_TRUE(host.writePng(std::string(QUORVEL_BINARY_DIR) + "/settings-save-dialog.png").ok());
}
