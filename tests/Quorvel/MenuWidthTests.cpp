// Every menu the application builds, opened in its panel with the text
// engine the application draws with: each title and key equivalent has the
// room to show whole.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorvel/Controller/SpaceCommands.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"
#include "Quorvel/Sidebar/FavoriteMenu.hpp"
#include "Quorvel/Sidebar/FolderMenu.hpp"
#include "Quorvel/Sidebar/NewSpaceDraft.hpp"
#include "Quorvel/Sidebar/SpaceMenu.hpp"
#include "Quorvel/Sidebar/TabMenu.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "UI/MenuPanel.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace {

using sidebar::Node;

// A state whose names are as long as people make them: Spaces of two
// profiles, a folder, a tab and a favorite.
std::unique_ptr<sidebar::SidebarState> busyState() {
  // The ids t2, t3, f1 and fav are looked up again by the menu test, so they have to stay in step
  // with it. t3 lies inside the folder, which gives that test a tab menu for a tab in a folder.
  sidebar::Space home = viewsupport::space("H", "Home");
  home.today = {Node{"t1", Node::Kind::tab, "Inbox", std::string("https://mail.example.com/"), {}},
                Node{"t2", Node::Kind::tab, "Calendar", std::string("https://calendar.example.com/"), {}},
                Node{"f1", Node::Kind::folder, "Reading list", std::nullopt,
                     {Node{"t3", Node::Kind::tab, "Paper", std::string("https://paper.example.com/"), {}}}}};
  sidebar::Space work = viewsupport::space("W", "Work Stuff and Planning", "Work");
  auto state = viewsupport::stateWith(
      {home, work}, std::vector<sidebar::Profile>{{.key = "Default", .name = "Your Chrome Profile", .browser = "chrome"},
                                                  {.key = "Work", .name = "Work", .browser = "chrome"}});
  // Favorites are not among the arguments of stateWith, so they are added to a copy of the layout,
  // which is then set as a whole.
  sidebar::ArcLayout layout = state->layout();
  layout.favoritesByProfile["Default"] = {Node{"fav", Node::Kind::tab, "Docs", std::string("https://docs.example/"), {}}};
  state->setLayout(layout);
  return state;
}

// Each title and key equivalent of `items` and of their submenus, opened in
// a panel of the width the panel measures for them, is shown whole.
void expectEveryLabelWhole(const std::string& menu, const std::vector<ui::MenuItem>& items, ui::TextEngine& text) {
  const auto session = std::make_shared<ui::MenuSession>(ui::Menu{items});
  // The panel gets exactly the size that MenuMetrics computes with the same text engine. A label
  // that does not fit therefore means that measuring and drawing disagree.
  const base::Size size = ui::MenuMetrics::size(items, text);
  ui::TestHost panel(ui::MenuPanel{session, 0, size}, size, {.text = &text});
  // True if the label is found, fits on one line in the width its node was given, and ends inside
  // the panel. The last check is separate because a node can be wide enough for its text and still
  // stick out past the panel's edge.
  auto whole = [&](const std::string& label) {
    const ui::Node* node = panel.findText(label);
    if (!node) return false;
    const ui::TextRequest request{label, ui::Font::system(ui::MenuMetrics::kFontSize), node->frame().width(), 1};
    return !text.measure(request).truncated && node->frame().maxX() <= size.width;
  };
  for (const ui::MenuItem& item : items) {
    // A divider has no label to look for.
    if (item.kind == ui::MenuItem::Kind::divider) continue;
    EXPECT_TRUE(whole(item.title)) << menu << ": \"" << item.title << "\" in " << size.width;
    // The key equivalent is a text of its own beside the title, so it is checked on its own.
    if (item.shortcut) {
      EXPECT_TRUE(whole(base::describe(*item.shortcut))) << menu << ": " << item.title;
    }
    // A submenu is opened as a panel of its own, with a width measured for its own items. The path
    // in `menu` grows at each level, so that a failure names the submenu it came from.
    if (item.kind == ui::MenuItem::Kind::submenu) expectEveryLabelWhole(menu + " > " + item.title, item.children, text);
  }
}

TEST(MenuWidth, EveryMenuTheApplicationBuildsShowsEachLabelWhole) {
  ui::PangoTextEngine text;
  auto state = busyState();
  std::optional<int> confirm;
  std::optional<int> picker;
  // The Space menu takes bindings for its alert and its icon picker. These read and write the two
  // locals above by reference, which have to outlive the menus.
  ui::Binding<std::optional<int>> confirmDelete([&] { return confirm; }, [&](std::optional<int> v) { confirm = v; });
  ui::Binding<std::optional<int>> pickIcon([&] { return picker; }, [&](std::optional<int> v) { picker = v; });
  auto copy = [](const std::string&) {};
  // The result of find() is dereferenced unchecked, so each id used below has to exist in
  // busyState().
  auto node = [&](const char* id) { return *state->find(id); };

  // The entries come from the application's own list of engines, so one added there is measured
  // here without a change to this test.
  app::settings::PopUpMenu engines{.label = "Search engine"};
  for (const auto& engine : sidebar::CommandSearch::engines) {
    engines.entries.push_back({std::string(engine.name), std::string(engine.name)});
  }
  engines.selected = std::string(sidebar::CommandSearch::engines.back().name);

  // Index 1 is "Work Stuff and Planning", the longer of the two Space names. The menu bar wants a
  // shared_ptr, so it gets one with a deleter that does nothing: `state` keeps the ownership, and
  // a normal deleter would free the object twice.
  const std::vector<std::pair<std::string, ui::Menu>> menus = {
      {"tab menu", app::TabMenu{node("t2"), state.get(), copy}.menu()},
      {"tab menu in a folder", app::TabMenu{node("t3"), state.get(), copy}.menu()},
      {"folder menu", app::FolderMenu{node("f1"), state.get(), copy}.menu()},
      {"favorite menu", app::FavoriteMenu{node("fav"), state.get(), copy}.menu()},
      {"Space menu", app::SpaceMenu{.state = state.get(), .index = 1, .confirmDelete = confirmDelete,
                                    .pickIcon = pickIcon,
                                    .actions = {.manageSpaces = [](sidebar::SidebarState&) {},
                                                .showProfileSettings = [](sidebar::SidebarState&) {}}}
                         .menu()},
      {"menu bar", app::SpaceCommands{.state = std::shared_ptr<sidebar::SidebarState>(state.get(), [](auto*) {})}.menu()},
      {"search engine pop-up", engines.menu()},
  };
  for (const auto& [name, menu] : menus) {
    // An empty menu has no label that could fail, so it would pass unnoticed.
    ASSERT_FALSE(menu.items.empty()) << name;
    expectEveryLabelWhole(name, menu.normalized().items, text);
  }
}

TEST(MenuWidth, TheNewSpaceFormsProfileMenuShowsEachLabelWhole) {
  ui::PangoTextEngine text;
  auto state = busyState();
  ui::TestHost form(app::NewSpaceDraft{state.get(), [] {}, [] {}}, {257, 620}, {.text = &text});
  // This menu is opened by a click in the form, so the labels are measured in the popup the form
  // really shows, not in a panel sized by the test.
  form.click(form.frameOfLabel("Profile menu").center());
  ASSERT_EQ(form.popups().size(), 1u);
  ui::TestHost& panel = form.popup(0);
  // The check mark is part of the title and takes up width too. It stands before the profile of
  // the current Space, as none has been picked yet.
  for (const char* label : {"\u2713 Your Chrome Profile", "Work", "Profile Settings\u2026"}) {
    const ui::Node* node = panel.findText(label);
    ASSERT_NE(node, nullptr) << label;
    EXPECT_FALSE(text.measure({label, ui::Font::system(ui::MenuMetrics::kFontSize), node->frame().width(), 1}).truncated)
        << label;
  }
}

}  // namespace

namespace {

// Of the row through the middle of `frame`, the share of pixels darker than
// the white background.
double inkAcross(const ui::Bitmap& picture, const base::Rect& frame) {
  // The frame's coordinates are used directly as pixels, so the picture has to be drawn at one
  // pixel per unit.
  const int y = static_cast<int>(frame.midY());
  int inked = 0;
  int all = 0;
  // One pixel is left out at each end, where an edge may be only partly covered. A frame from 10
  // to 50 is read from x = 11 to 48, which is 38 pixels.
  for (int x = static_cast<int>(frame.minX()) + 1; x < static_cast<int>(frame.maxX()) - 1; ++x, ++all) {
    const ui::Color c = picture.pixel(x, y);
    // White sums to 3. The limit of 2.9 counts even faint ink, which a taken key needs, but not a
    // pixel that is white but for rounding.
    if (c.red + c.green + c.blue < 2.9) ++inked;
  }
  // A frame too narrow to hold a pixel gives 0 instead of a division by zero.
  return all > 0 ? static_cast<double>(inked) / all : 0;
}

}  // namespace

// A key another program holds is still shown whole, faint and struck
// through from end to end; a key of ours is not struck.
TEST(MenuWidth, AKeyAnotherProgramHoldsIsShownWholeAndStruckThrough) {
  ui::PangoTextEngine text;
  // The two items use the same modifiers and an arrow key each, and only the first is marked as
  // taken, so the strike is what sets their pictures apart.
  const std::vector<ui::MenuItem> items{
      ui::MenuItem::command("Next Space", [] {})
          .withShortcut(ui::KeyChord{ui::Key::right, ui::Modifiers::control() | ui::Modifiers::alt()})
          .withKeyTaken(),
      ui::MenuItem::command("Previous Tab", [] {})
          .withShortcut(ui::KeyChord{ui::Key::up, ui::Modifiers::control() | ui::Modifiers::alt()}),
  };
  expectEveryLabelWhole("taken", items, text);
  const auto session = std::make_shared<ui::MenuSession>(ui::Menu{items});
  const base::Size size = ui::MenuMetrics::size(items, text);
  // expectEveryLabelWhole keeps its panel to itself, so a second one is built here to be drawn and
  // searched.
  ui::TestHost panel(ui::MenuPanel{session, 0, size}, size, {.text = &text});
  const ui::Bitmap picture = panel.render();
  (void)picture.writePng(viewsupport::pngPath("MenuKeyTaken.png"));
  const ui::Node* taken = panel.findText(base::describe(*items[0].shortcut));
  const ui::Node* ours = panel.findText(base::describe(*items[1].shortcut));
  ASSERT_NE(taken, nullptr);
  ASSERT_NE(ours, nullptr);
  // The line through the middle fills nearly the whole row of pixels. Without it, the gaps in and
  // between the characters keep the share well below 1, hence the separate limits of 0.95 and 0.8.
  EXPECT_GT(inkAcross(picture, taken->frame()), 0.95);
  EXPECT_LT(inkAcross(picture, ours->frame()), 0.8);
}
