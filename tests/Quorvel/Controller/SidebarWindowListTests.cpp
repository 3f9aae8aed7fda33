// The open sidebar windows: the lookups the controller turns ids, pages and
// the keyboard focus into windows with, making a window the active one, and
// taking a window out of the list. Windows are made as the application
// makes them, on the in-memory window system, with recording actions.

#include "Quorvel/Controller/SidebarWindowList.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "UI/FixedTextEngine.hpp"

namespace {

using app::SidebarWindow;
using app::SidebarWindowList;
using base::Rect;
using sidebar::SidebarWindows;

class SidebarWindowListTest : public ::testing::Test {
 protected:
  // Opens a window of the profile in the model and adds its record to the
  // list, in that order, as the controller does.
  SidebarWindow& open(const std::string& profile) {
    const SidebarWindows::Change opened = list.model().open(profile, Rect(261, 0, 1179, 875));
    const SidebarWindows::WindowID id = opened.as<SidebarWindows::Change::Opened>()->id;
    std::shared_ptr<sidebar::SidebarState> state =
        viewsupport::stateWith({viewsupport::space("S-" + std::to_string(id), profile, profile)});
    list.add(std::make_shared<SidebarWindow>(id, profile, state, context, app::Headless::yes));
    list.countChanged();
    return *list.all().back();
  }

  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
  SidebarWindowList list;
};

TEST_F(SidebarWindowListTest, WithoutWindowsEveryLookupFindsNone) {
  EXPECT_EQ(list.active(), nullptr);
  EXPECT_EQ(list.keyboard(), nullptr);
  EXPECT_EQ(list.owning("T1"), nullptr);
  EXPECT_EQ(list.window(1), nullptr);
  EXPECT_EQ(list.window(std::nullopt), nullptr);
  EXPECT_EQ(list.held(nullptr), nullptr);
  EXPECT_EQ(list.remove(1), nullptr);
}

TEST_F(SidebarWindowListTest, TheActiveWindowIsTheModelsElseTheLast) {
  SidebarWindow& first = open("Default");
  SidebarWindow& second = open("Work");
  // Opening made the second one the model's active window.
  EXPECT_EQ(list.active(), &second);
  list.model().activate(first.id);
  EXPECT_EQ(list.active(), &first);
  // The model's active window closed without the list knowing yet: the last.
  (void)list.model().close(first.id);
  EXPECT_EQ(list.active(), &second);
  EXPECT_EQ(list.window(first.id), &first) << "still in the list";
}

TEST_F(SidebarWindowListTest, APageLeadsToItsOwnerElseToTheActiveWindow) {
  SidebarWindow& first = open("Default");
  SidebarWindow& second = open("Work");
  list.model().show("T1", first.id);
  struct Case {
    const char* what;
    std::string key;
    SidebarWindow* window;
  };
  for (const Case& c : {Case{"owned by the first", "T1", &first}, Case{"owned by none", "T9", &second}}) {
    EXPECT_EQ(list.owning(c.key), c.window) << c.what;
  }
  EXPECT_EQ(list.ownerOf("T1"), first.id);
  EXPECT_EQ(list.ownerOf("T9"), std::nullopt);
}

TEST_F(SidebarWindowListTest, KeyboardCommandsGoToTheFocusedPageThenTheKeyPanelThenTheActiveWindow) {
  SidebarWindow& first = open("Default");
  SidebarWindow& second = open("Work");
  SidebarWindow& third = open("Play");
  list.model().show("T1", first.id);
  list.model().activate(third.id);
  EXPECT_EQ(list.keyboard(), &third) << "nothing focused, no key panel";

  second.panel().orderFront();
  second.panel().makeKey();
  ASSERT_TRUE(second.panel().isKey());
  EXPECT_EQ(list.keyboard(), &second) << "the key panel";

  list.setFocusedPage("T1");
  EXPECT_EQ(list.keyboard(), &first) << "the focused page's owner goes first";
  list.setFocusedPage("T9");
  EXPECT_EQ(list.keyboard(), &second) << "a focused page no window owns counts for nothing";
}

TEST_F(SidebarWindowListTest, ActivatingRecordsTheWindowOnceAndTheCurrentSidebarFollows) {
  SidebarWindow& first = open("Default");
  SidebarWindow& second = open("Work");
  EXPECT_EQ(list.current().count(), 2);
  EXPECT_TRUE(list.activate(first));
  EXPECT_EQ(list.model().active(), first.id);
  EXPECT_EQ(list.current().state(), first.state);
  EXPECT_FALSE(list.activate(first)) << "already the active one";
  // Active in the model already, but not yet the current sidebar.
  list.model().activate(second.id);
  EXPECT_TRUE(list.activate(second));
  EXPECT_EQ(list.current().state(), second.state);
}

TEST_F(SidebarWindowListTest, RemovingAWindowClosesItsPanelAndHandsItBack) {
  SidebarWindow& first = open("Default");
  SidebarWindow& second = open("Work");
  second.panel().orderFront();
  const SidebarWindows::WindowID id = second.id;
  second.edgeTimer = loop.every(0.1, [] {});
  std::optional<bool> removingWhileClosing;
  base::Subscription closing = context.windowWillClose.connect(
      [&](const app::WindowHost&) { removingWhileClosing = list.removing(id); });

  std::shared_ptr<SidebarWindow> removed = list.remove(id);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->id, id);
  EXPECT_EQ(removingWhileClosing, true) << "its panel closes while it is being removed";
  EXPECT_FALSE(list.removing(id));
  EXPECT_FALSE(removed->edgeTimer.active());
  EXPECT_EQ(list.all().size(), 1u);
  EXPECT_EQ(list.window(id), nullptr);
  EXPECT_EQ(list.held(removed.get()), nullptr) << "no longer one of ours";
  EXPECT_EQ(list.held(&first), list.all().front());

  EXPECT_EQ(list.remove(id), nullptr) << "a second removal finds nothing";
  EXPECT_EQ(list.all().size(), 1u);
}

}  // namespace
