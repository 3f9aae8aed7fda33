// The Library's screen: the rail's sections and items over the section
// shown, and a picture of each section.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Library/LibraryEnvironment.hpp"
#include "Quorvel/Library/LibraryScreen.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Support/TempFolder.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace {

using app::LibrarySection;
using app::LibrarySectionPreference;
using sidebar::Node;

// The match is exact in case and length: a lower-case name, a trailing space and an empty name all
// give no section.
TEST(LibrarySection, NamesAreComparedWhole) {
  const std::pair<std::string, std::optional<LibrarySection>> cases[] = {
      {"Media", LibrarySection::media},
      {"Downloads", LibrarySection::downloads},
      {"Spaces", LibrarySection::spaces},
      {"Archived Tabs", LibrarySection::archive},
      {"archived tabs", std::nullopt},
      {"Spaces ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, section] : cases) EXPECT_EQ(app::librarySectionNamed(name), section) << name;
}

// Hosts the screen alone, with a recording controller in place of the application and a run loop
// that moves only when a test pumps it.
class LibraryScreenTest : public ::testing::Test {
 protected:
  LibraryScreenTest() {
    sidebar::Space work = viewsupport::space("S1", "Work");
    work.color = sidebar::RGB{.r = 0.2, .g = 0.3, .b = 0.7};
    work.dark = true;
    work.today = {Node{.id = "T1", .kind = Node::Kind::tab, .title = "Inbox", .url = "https://mail.example.com/"}};
    state = viewsupport::stateWith({work, viewsupport::space("S2", "Play")});
  }

  // Builds the screen in a new host and settles it, so a test can click at once. A second call
  // replaces the host and leaves the reference from the first one dangling, so set up the
  // preference and state before calling it.
  ui::TestHost& show(ui::TextEngine* text = nullptr) {
    ui::View view = ui::View(app::LibraryScreen{
                                 .state = state.get(),
                                 .section = &preference,
                             })
                        .environment<app::ClockKey>(&loop.clock())
                        .environment<app::LibraryFoldersKey>(app::LibraryFolders{
                            .downloads = [this] { return folder.path() / "Downloads"; },
                            .screenshots = [this] { return folder.path() / "Screenshots"; },
                        });
    host = std::make_unique<ui::TestHost>(controller.around(view), base::Size{1180, 900},
                                          ui::TestHost::Options{.text = text, .loop = &loop});
    (void)host->root();
    loop.runPending();
    return *host;
  }
  // A label that is not found also counts as not selected, so a false result alone does not prove
  // that the item is there.
  bool selected(const std::string& title) {
    const ui::Node* node = host->findLabel(title);
    return node && ui::contains(node->accessibilityTraits(), ui::AccessibilityTraits::selected);
  }

  // The order of these members matters. The defaults live in the folder and the preference points
  // to the defaults, while the host comes last so that it is destroyed before the state,
  // controller and loop its view uses.
  testsupport::TempFolder folder;
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  LibrarySectionPreference preference{&defaults};
  base::ManualRunLoop loop;
  std::unique_ptr<sidebar::SidebarState> state;
  actionsupport::RecordingController controller;
  std::unique_ptr<ui::TestHost> host;
};

TEST_F(LibraryScreenTest, TheRailShowsTheRememberedSectionAndAClickChoosesAnother) {
  ui::TestHost& view = show();
  EXPECT_TRUE(selected("Spaces"));
  EXPECT_NE(view.findLabel("Column S1"), nullptr);

  view.click(view.frameOfLabel("Archived Tabs").center());
  loop.runPending();
  EXPECT_TRUE(selected("Archived Tabs"));
  // The click has to reach the stored defaults as well as the rail, because the stored name is
  // what a later opening reads.
  EXPECT_EQ(defaults.stringValue(LibrarySectionPreference::key), "Archived Tabs");
  EXPECT_TRUE(view.findText("Tabs you close show up here."));

  // Written by someone else, say a shortcut.
  defaults.set(LibrarySectionPreference::key, "Downloads");
  loop.runPending();
  EXPECT_TRUE(selected("Downloads"));
}

TEST_F(LibraryScreenTest, ASectionShownAgainStartsAfresh) {
  preference.setSection(LibrarySection::archive);
  // Closing the tab before the screen is shown puts it in the archive, where its row is found by
  // the title Inbox.
  state->close("T1");
  ui::TestHost& view = show();
  view.click(view.frameOfText("Inbox").center());
  loop.runPending();
  ASSERT_TRUE(view.findText("Restore Tab"));
  // Leaving the section and coming back must drop the row's selection, and with it the Restore Tab
  // button, although the test does not pump the loop between the two clicks.
  view.click(view.frameOfLabel("Spaces").center());
  view.click(view.frameOfLabel("Archived Tabs").center());
  loop.runPending();
  EXPECT_FALSE(view.findText("Restore Tab"));
}

TEST_F(LibraryScreenTest, SettingsAndWelcomeCloseTheLibraryFirstAndAskForTheirWindowForThisState) {
  ui::TestHost& view = show();
  view.click(view.frameOfLabel("Settings").center());
  view.click(view.frameOfLabel("Welcome").center());
  view.click(view.frameOfLabel("Exit Library").center());
  // Each request for another window is preceded by its own close, and Exit Library adds a close
  // and nothing else. The order matters, so the whole list is compared.
  EXPECT_EQ(controller.calls,
            (std::vector<std::string>{"showLibrary close Work", "showSettings Work", "showLibrary close Work",
                                      "showWelcome Work", "showLibrary close Work"}));
}

TEST_F(LibraryScreenTest, LooksRight) {
  ui::PangoTextEngine text;
  ui::TestHost& view = show(&text);
  ASSERT_TRUE(view.writePng(viewsupport::pngPath("library-screen-spaces.png")).ok());
  preference.setSection(LibrarySection::downloads);
  // The first run delivers the change of section, asking for the root builds the new one, and the
  // second run finishes what that building queued. Without the last step the picture could show a
  // half-filled list.
  loop.runPending();
  (void)view.root();
  loop.runPending();
  ASSERT_TRUE(view.writePng(viewsupport::pngPath("library-screen-downloads.png")).ok());
}

}  // namespace
