/*
 * Checks the folder listing and the dialog model on their own, then runs one set of tests against
 * both the open and the save dialog. Open and Save wrap the two in the same static calls, so a
 * typed test needs no case for either. Answers are collected in a list where an empty optional
 * means cancelled, and the tests check how many arrive as well as what they hold. Windows live in
 * a fake system, while the tests with the desktop's chooser add a real run loop, because its
 * failure arrives only after the call has returned.
 */
#include <gtest/gtest.h>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Settings/FileDialogSupport.hpp"
#include "Quorvel/Settings/FolderBrowser.hpp"
#include "Quorvel/Settings/OpenDialog.hpp"
#include "Quorvel/Settings/SaveDialog.hpp"
#include "UI/FixedTextEngine.hpp"

using app::FileDialog;
using app::FolderBrowser;
namespace fs = std::filesystem;
using filedialogtest::Answers;
using filedialogtest::Folder;

namespace {

// The two dialogs as the tests below drive them: a request in a folder, and
// the dialog's own button answering "new.json" there (the save dialog
// proposes the name, the open dialog picks the file).
struct Open {
  using Dialog = app::OpenDialog;
  static void run(Dialog& dialog, const fs::path& folder, FolderBrowser::Done done) {
    dialog.run(folder, "Open", "Choose a file.", std::move(done));
  }
  static void runPreferringPortal(Dialog& dialog, platform::PortalFileChooser& portal, const fs::path& folder,
                                  std::function<void(FileDialog::Choice)> done) {
    dialog.runPreferringPortal(portal, folder, "Open", "Choose a file.", std::move(done));
  }
  // Works only after a run, which creates the model. Folder holds no "new.json", and the answer is
  // still the path of that name in the current folder.
  static void confirm(Dialog& dialog) {
    dialog.model()->pick("new.json");
    dialog.model()->choose();
  }
};

struct Save {
  using Dialog = app::SaveDialog;
  static void run(Dialog& dialog, const fs::path& folder, FolderBrowser::Done done) {
    dialog.run(folder, "new.json", std::move(done));
  }
  static void runPreferringPortal(Dialog& dialog, platform::PortalFileChooser& portal, const fs::path& folder,
                                  std::function<void(FileDialog::Choice)> done) {
    dialog.runPreferringPortal(portal, folder, "new.json", std::move(done));
  }
  // Needs no pick, because run() has already proposed the name.
  static void confirm(Dialog& dialog) { dialog.model()->save(); }
};

// Members are built from the top down: the context needs the system, loop and text engine above
// it, and the dialog needs the context.
template <class Kind>
class EachFileDialog : public ::testing::Test {
 protected:
  Folder folder;
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
  typename Kind::Dialog dialog{context};
  Answers answers;
};

using Kinds = ::testing::Types<Open, Save>;
// Each TYPED_TEST runs once with Open and once with Save as TypeParam. The fixture is a template,
// so the tests reach its members through this->.
TYPED_TEST_SUITE(EachFileDialog, Kinds);

}  // namespace

TEST(FolderBrowser, ListsFoldersFirstThenFilesByNameWithoutHiddenOnes) {
  using Entry = FolderBrowser::Entry;
  Folder folder;
  // Names sort with capitals first, so "Quorvel Spaces.json" precedes "notes.txt". By name alone
  // it would also come between Archive and Reports; putting folders first moves it behind both.
  EXPECT_EQ(FolderBrowser::list(folder.root.path()),
            (std::vector<Entry>{{"Archive", true}, {"Reports", true}, {"Quorvel Spaces.json", false}, {"notes.txt", false}}));
  // A folder that can't be found gives an empty list, not an exception.
  EXPECT_TRUE(FolderBrowser::list(folder.root / "missing").empty());
}

TEST(FolderBrowser, GoesIntoSubFoldersAndUpAndAnswersOnce) {
  Folder folder;
  Answers answers;
  app::OpenDialog::Model model(folder.root.path(), "", answers.done());
  model.open("Reports");
  EXPECT_EQ(model.folder(), folder.root / "Reports");
  EXPECT_TRUE(model.entries().empty());
  model.up();
  // The first up() returns to the starting folder and the second goes above it: browsing isn't
  // confined to where it began.
  model.up();
  EXPECT_EQ(model.folder(), folder.root.path().parent_path());
  model.cancel();
  // Comes after the cancel on purpose: the request is already answered, so this must not add a
  // second answer.
  model.choose();
  EXPECT_TRUE(model.answered());
  EXPECT_EQ(answers.given, (std::vector<std::optional<fs::path>>{std::nullopt}));
}

TYPED_TEST(EachFileDialog, TheWindowOpensCentredAndClosingOrANewRequestCancels) {
  TypeParam::run(this->dialog, this->folder.root.path(), this->answers.done());
  ASSERT_NE(this->dialog.host(), nullptr);
  EXPECT_TRUE(this->dialog.host()->window().isVisible());
  EXPECT_TRUE(this->dialog.host()->window().isKey());
  EXPECT_EQ(this->dialog.host()->frame(), base::Rect(460, 227.0, FileDialog::width, FileDialog::height));

  // Closing from the window system counts as a cancel. The window is only hidden; the host remains
  // and can still be asked about it.
  this->system.requestClose(this->dialog.host()->window());
  EXPECT_EQ(this->answers.given, (std::vector<std::optional<fs::path>>{std::nullopt}));
  EXPECT_FALSE(this->dialog.host()->window().isVisible());

  TypeParam::run(this->dialog, this->folder.root.path(), this->answers.done());
  // A second request while one is open cancels the first, which makes two empty answers with the
  // one from the closed window. The new request stays pending until confirm() below.
  TypeParam::run(this->dialog, this->folder.root.path(), this->answers.done());
  EXPECT_EQ(this->answers.given, (std::vector<std::optional<fs::path>>{std::nullopt, std::nullopt}))
      << "the first of the two was cancelled";
  TypeParam::confirm(this->dialog);
  EXPECT_EQ(this->answers.given.back(), this->folder.root / "new.json");
  EXPECT_FALSE(this->dialog.host()->window().isVisible()) << "an answer closes the window";
}

TYPED_TEST(EachFileDialog, GoingAnswersTheOpenRequestAsCancelled) {
  {
    // The inner scope destroys the dialog with its request still open, while the fixture's answers
    // live on to receive the cancel.
    typename TypeParam::Dialog dialog(this->context);
    TypeParam::run(dialog, this->folder.root.path(), this->answers.done());
  }
  EXPECT_EQ(this->answers.given, (std::vector<std::optional<fs::path>>{std::nullopt}));
}

TYPED_TEST(EachFileDialog, WithoutTheDesktopsFileChooserItAsksItselfAndAnswersTheSameCall) {
  // The desktop's chooser answers on a real loop: here there is no bus, so
  // it fails.
  base::SystemRunLoop portalLoop;
  // The address names a socket in the temporary folder that nobody created, so connecting fails
  // whether or not the machine has a bus.
  platform::PortalFileChooser portal(portalLoop, "unix:path=" + (this->folder.root / "no-bus").string());
  std::vector<FileDialog::Choice> choices;
  TypeParam::runPreferringPortal(this->dialog, portal, this->folder.root.path(),
                                 [&](FileDialog::Choice choice) { choices.push_back(std::move(choice)); });
  EXPECT_EQ(this->dialog.host(), nullptr) << "nothing of ours before the desktop's chooser has failed";

  // Ends the loop soon after the fallback window appears.
  base::Timer poll = portalLoop.every(0.01, [&] {
    if (this->dialog.host()) portalLoop.quit();
  });
  // Ends the loop after ten seconds if no window comes, so the test fails at the assertion below
  // instead of hanging.
  base::Timer watchdog = portalLoop.schedule(10, [&] { portalLoop.quit(); });
  portalLoop.run();
  ASSERT_NE(this->dialog.host(), nullptr);
  EXPECT_TRUE(this->dialog.host()->window().isVisible());
  EXPECT_EQ(this->dialog.model()->folder(), this->folder.root.path());
  // Falling back is no answer: the caller hears nothing of the chooser's failure until the user
  // decides in our window.
  EXPECT_TRUE(choices.empty());

  TypeParam::confirm(this->dialog);
  ASSERT_EQ(choices.size(), 1u);
  ASSERT_TRUE(choices[0].ok());
  EXPECT_EQ(*choices[0], std::optional<fs::path>(this->folder.root / "new.json"));
}

TYPED_TEST(EachFileDialog, TheDesktopsAnswerReachesNoDialogThatHasGone) {
  base::SystemRunLoop portalLoop;
  platform::PortalFileChooser portal(portalLoop, "unix:path=" + (this->folder.root / "no-bus").string());
  std::vector<FileDialog::Choice> choices;
  // Held by pointer so that the dialog can be destroyed in the middle of the test, while the
  // portal still has its request.
  auto dialog = std::make_unique<typename TypeParam::Dialog>(this->context);
  TypeParam::runPreferringPortal(*dialog, portal, this->folder.root.path(),
                                 [&](FileDialog::Choice choice) { choices.push_back(std::move(choice)); });
  dialog.reset();

  // Waits for an answer here, not for a window as in the test above, since the dialog that would
  // open one is gone.
  base::Timer poll = portalLoop.every(0.01, [&] {
    if (!choices.empty()) portalLoop.quit();
  });
  base::Timer watchdog = portalLoop.schedule(10, [&] { portalLoop.quit(); });
  portalLoop.run();
  ASSERT_EQ(choices.size(), 1u) << "answered, as cancelled";
  ASSERT_TRUE(choices[0].ok());
  // The caller gets a successful choice without a path, not the portal's error.
  EXPECT_EQ(*choices[0], std::optional<fs::path>());
}
