/*
 * Checks the dialog that picks a file or folder to open, first through its model and then through
 * a real window over a fake window system. The model tests run a list of steps and look at the
 * answers collected by the callback from Answers::done(). The window test sends pointer events,
 * runs the loop so that the window catches up, and expects the same kind of answer plus a closed
 * window. A last test draws the dialog to a PNG.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Settings/FileDialogSupport.hpp"
#include "Quorvel/Settings/OpenDialog.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Support/TempFolder.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

using app::OpenDialog;
using filedialogtest::Answers;
namespace fs = std::filesystem;

namespace {

// Arc's files copied into a folder of their own, beside another file.
struct Folder {
  testsupport::TempFolder root;
  // The sub-folder has to be made first, because an ofstream doesn't create missing folders and
  // would fail silently.
  Folder() {
    fs::create_directory(root / "Arc");
    std::ofstream(root / "Arc" / "StorableSidebar.json") << "{}";
    std::ofstream(root / "notes.txt") << "n";
  }
};

}  // namespace

TEST(OpenDialog, OpenAnswersThePickedFileOrElseTheFolderShownOnce) {
  struct Case {
    const char* what;
    std::function<void(OpenDialog::Model&)> steps;
    // Three cases in one value: nullopt expects a cancelled dialog, an empty string the root
    // folder itself, and other text a path below the root.
    std::optional<std::string> answer;  // under the root
  };
  const std::vector<Case> cases{
      {"a file picked in a sub-folder",
       [](OpenDialog::Model& m) {
         m.open("Arc");
         m.pick("StorableSidebar.json");
         m.choose();
       },
       "Arc/StorableSidebar.json"},
      {"no file picked: the folder", [](OpenDialog::Model& m) { m.open("Arc"); m.choose(); }, "Arc"},
      {"a pick is forgotten on leaving the folder",
       [](OpenDialog::Model& m) {
         // The pick is made in the root, then Arc is entered and left again. Back in the root the
         // file is no longer picked, so the answer is the folder and not notes.txt.
         m.pick("notes.txt");
         m.open("Arc");
         m.up();
         m.choose();
       },
       ""},
      {"cancelled", [](OpenDialog::Model& m) { m.cancel(); }, std::nullopt},
  };
  for (const Case& c : cases) {
    Folder folder;
    Answers answers;
    OpenDialog::Model model(folder.root.path(), "Choose a file.", answers.done());
    c.steps(model);
    // The steps have already answered. Choosing and cancelling once more must add nothing, which
    // the size check of 1 below proves.
    model.choose();
    model.cancel();
    ASSERT_EQ(answers.given.size(), 1u) << c.what;
    if (c.answer) {
      const fs::path expected = c.answer->empty() ? folder.root.path() : folder.root / *c.answer;
      EXPECT_EQ(answers.given[0], expected) << c.what;
    } else {
      EXPECT_EQ(answers.given[0], std::nullopt) << c.what;
    }
  }
}

TEST(OpenDialog, ClickingAFileAndOpenAnswersItAndClosesTheWindow) {
  Folder folder;
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context(system, loop, text);
  actionsupport::RecordingController controller{context};
  OpenDialog dialog(context);
  Answers answers;
  dialog.run(folder.root / "Arc", "Import from Arc", "Choose Arc's StorableSidebar.json.", answers.done());
  ASSERT_NE(dialog.host(), nullptr);
  EXPECT_EQ(dialog.host()->title(), "Import from Arc");
  EXPECT_TRUE(dialog.host()->window().isKey());
  // Lets the work queued by run() finish before the layout is read.
  loop.runPending();
  ui::Host& host = dialog.host()->host();
  const ui::Node* file = settingstest::findLabel(host.layout(), "file: StorableSidebar.json");
  ASSERT_NE(file, nullptr);
  // Both frames are copied into the list before the first click, so the loop doesn't touch `file`
  // again after the layout may have changed. The first round picks the file, the second presses
  // Open.
  for (const base::Rect& at : {file->frame(), settingstest::findText(host.layout(), "Open")->frame()}) {
    // A click is a press followed by a release at the same point; the loop runs after the pair, so
    // the pick has taken effect before Open is pressed.
    for (auto kind : {platform::PointerEvent::Kind::down, platform::PointerEvent::Kind::up}) {
      system.send(dialog.host()->window(), platform::PointerEvent{.kind = kind, .location = at.center(),
                                                                  .button = platform::MouseButton::left});
    }
    loop.runPending();
  }
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{folder.root / "Arc" / "StorableSidebar.json"}));
  EXPECT_FALSE(dialog.host()->window().isVisible());
}

// A PNG of the dialog for a person to look at, with the system font.
TEST(OpenDialogPictures, TheDialog) {
  Folder folder;
  auto model = std::make_shared<OpenDialog::Model>(folder.root.path(),
                                                   "Choose Arc's StorableSidebar.json, or the folder that holds it.",
                                                   [](std::optional<fs::path>) {});
  // Picked before the host is built, so the picture shows the dialog with a choice made.
  model->pick("notes.txt");
  ui::PangoTextEngine text;
  ui::TestHost host(OpenDialog::Content{model}, {OpenDialog::width, OpenDialog::height}, {.text = &text});
  EXPECT_TRUE(host.writePng(std::string(QUORVEL_BINARY_DIR) + "/settings-open-dialog.png").ok());
}
