#include <gtest/gtest.h>

#include <fstream>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Settings/SaveDialog.hpp"
#include "Support/TempFolder.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"

using app::SaveDialog;
using Entry = app::SaveDialog::Entry;
namespace fs = std::filesystem;

namespace {

struct Answers {
  std::vector<std::optional<fs::path>> given;
  SaveDialog::Done done() {
    return [this](std::optional<fs::path> path) { given.push_back(std::move(path)); };
  }
};

// A folder with two sub-folders, two files and hidden ones of each.
struct Folder {
  testsupport::TempFolder root;
  Folder() {
    fs::create_directory(root / "Reports");
    fs::create_directory(root / "Archive");
    fs::create_directory(root / ".cache");
    std::ofstream(root / "notes.txt") << "n";
    std::ofstream(root / "Quorvel Spaces.json") << "old";
    std::ofstream(root / ".hidden") << "h";
  }
};

}  // namespace

TEST(SaveDialog, ListsFoldersFirstThenFilesByNameWithoutHiddenOnes) {
  Folder folder;
  EXPECT_EQ(SaveDialog::list(folder.root.path()),
            (std::vector<Entry>{{"Archive", true}, {"Reports", true}, {"Quorvel Spaces.json", false}, {"notes.txt", false}}));
  EXPECT_TRUE(SaveDialog::list(folder.root / "missing").empty());
}

TEST(SaveDialog, SavingANewNameAnswersItsPathOnce) {
  Folder folder;
  Answers answers;
  SaveDialog::Model model(folder.root.path(), "Quorvel Spaces.json", answers.done());
  model.open("Reports");
  EXPECT_EQ(model.folder(), folder.root / "Reports");
  model.setName("export.json");
  model.save();
  model.save();
  model.cancel();
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "Reports" / "export.json"}));
}

TEST(SaveDialog, AnExistingFileIsReplacedOnlyAfterTheUserSaysSo) {
  Folder folder;
  Answers answers;
  SaveDialog::Model model(folder.root.path(), "Quorvel Spaces.json", answers.done());
  model.save();
  EXPECT_EQ(model.replacing(), "Quorvel Spaces.json");
  EXPECT_TRUE(answers.given.empty());
  model.declineReplace();
  EXPECT_EQ(model.replacing(), std::nullopt);
  EXPECT_TRUE(answers.given.empty()) << "still choosing";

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
  for (const char* name : {"../escape.json", "a/b.json", ".", ".."}) {
    model.setName(name);
    model.save();
    EXPECT_FALSE(model.problem().empty()) << name;
  }
  EXPECT_TRUE(answers.given.empty());
  model.up();
  EXPECT_EQ(model.folder(), folder.root.path().parent_path());
  EXPECT_TRUE(model.problem().empty()) << "a new folder starts afresh";
}

TEST(SaveDialog, TypingANameAndPressingSaveAnswers) {
  Folder folder;
  Answers answers;
  auto model = std::make_shared<SaveDialog::Model>(folder.root.path(), "", answers.done());
  ui::TestHost host(SaveDialog::Content{model}, {SaveDialog::width, SaveDialog::height});
  host.click(host.frameOfLabel("folder: Archive").center());
  EXPECT_EQ(model->folder(), folder.root / "Archive");
  host.click(host.frameOfLabel("File name").center());
  host.type("mine.json");
  host.click(host.frameOfLabel("Save").center());
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "Archive" / "mine.json"}));
}

TEST(SaveDialog, ConfirmingTheReplaceAlertAnswers) {
  Folder folder;
  Answers answers;
  auto model = std::make_shared<SaveDialog::Model>(folder.root.path(), "Quorvel Spaces.json", answers.done());
  ui::TestHost host(SaveDialog::Content{model}, {SaveDialog::width, SaveDialog::height});
  host.click(host.frameOfLabel("Save").center());
  (void)host.root();
  ASSERT_EQ(host.popups().size(), 1u);
  ui::TestHost& alert = host.popup(0);
  EXPECT_NE(alert.findText("\u201cQuorvel Spaces.json\u201d already exists. Do you want to replace it?"), nullptr);
  alert.click(alert.frameOfText("Replace").center());
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "Quorvel Spaces.json"}));
}

TEST(SaveDialog, TheWindowOpensCentredAndClosingOrANewRequestCancels) {
  Folder folder;
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context(system, loop, text);
  actionsupport::RecordingController controller{context};
  SaveDialog dialog(context);
  Answers answers;
  dialog.run(folder.root.path(), "Quorvel Spaces.json", answers.done());
  ASSERT_NE(dialog.host(), nullptr);
  EXPECT_TRUE(dialog.host()->window().isVisible());
  EXPECT_TRUE(dialog.host()->window().isKey());
  EXPECT_EQ(dialog.host()->frame(), base::Rect(460, 227.0, SaveDialog::width, SaveDialog::height));

  system.requestClose(dialog.host()->window());
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{std::nullopt}));
  EXPECT_FALSE(dialog.host()->window().isVisible());

  dialog.run(folder.root.path(), "a.json", answers.done());
  dialog.run(folder.root.path(), "b.json", answers.done());
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{std::nullopt, std::nullopt}))
      << "the first of the two was cancelled";
  dialog.model()->save();
  EXPECT_EQ(answers.given.back(), folder.root / "b.json");
  EXPECT_FALSE(dialog.host()->window().isVisible()) << "an answer closes the window";
}

TEST(SaveDialog, WithoutTheDesktopsFileChooserItAsksItselfAndAnswersTheSameCall) {
  Folder folder;
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context(system, loop, text);
  actionsupport::RecordingController controller{context};
  SaveDialog dialog(context);
  // The desktop's chooser answers on a real loop: here there is no bus, so
  // it fails.
  base::SystemRunLoop portalLoop;
  platform::PortalFileChooser portal(portalLoop, "unix:path=" + (folder.root / "no-bus").string());
  std::vector<SaveDialog::Choice> choices;
  dialog.runPreferringPortal(portal, folder.root.path(), "new.json",
                             [&](SaveDialog::Choice choice) { choices.push_back(std::move(choice)); });
  EXPECT_EQ(dialog.host(), nullptr) << "nothing of ours before the desktop's chooser has failed";

  base::Timer poll = portalLoop.every(0.01, [&] {
    if (dialog.host()) portalLoop.quit();
  });
  base::Timer watchdog = portalLoop.schedule(10, [&] { portalLoop.quit(); });
  portalLoop.run();
  ASSERT_NE(dialog.host(), nullptr);
  EXPECT_TRUE(dialog.host()->window().isVisible());
  EXPECT_EQ(dialog.model()->name(), "new.json");
  EXPECT_TRUE(choices.empty());

  dialog.model()->save();
  ASSERT_EQ(choices.size(), 1u);
  ASSERT_TRUE(choices[0].ok());
  EXPECT_EQ(*choices[0], std::optional<fs::path>(folder.root / "new.json"));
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
