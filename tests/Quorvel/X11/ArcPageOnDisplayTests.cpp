// The welcome flow's Arc page in a window of our X11WindowSystem on a real
// display (the Xvfb and openbox of scripts/with-x11), over Arc files written
// by another project, clicked with the real pointer (xdotool through XTEST):
// "Choose…", a Space left out, then the primary button under the page
// imports the others into a sidebar. Where to
// click is read from the window's own layout; every wait polls, bounded by
// the driver's watchdog.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Driver.hpp"
#include "Quorvel/Onboarding/ArcPanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "Support/TempFolder.hpp"
#include "UI/PangoTextEngine.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace {

namespace fs = std::filesystem;
using app::ArcPanel;
using app::OnboardingModel;
using platform::x11::testing::X11Driver;

// The project's own Arc sidebar files of every shape the reader takes (both
// top-level forms, nesting, cycles, shared ids), found through the source
// tree.
fs::path arcFixture(std::string_view name) {
  return fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc" / name / "StorableSidebar.json";
}

// The page in its frame with the primary button under it, as the stage
// shows it.
struct Page {
  std::shared_ptr<OnboardingModel> model;

  ui::View body(ui::Ctx& ctx) const {
    const std::shared_ptr<OnboardingModel> m = model;
    const app::WelcomeActions actions = ctx.environment<app::WelcomeActionsKey>();
    return ui::ZStack({app::WelcomeBackground(),
                       ui::VStack(ui::HorizontalAlignment::center, 24,
                                  {app::SetupFrame(ArcPanel{m}), app::PrimaryButton(m->primaryTitle(), [m, actions] {
                                     m->primary(actions);
                                   }).accessibilityLabel("primary")})});
  }
};

class ArcPageOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(arcFixture("full"), arc / "StorableSidebar.json");
    base::Result<sidebar::ArcLayout> read = sidebar::ArcImport::load(arc.path());
    ASSERT_TRUE(read.ok()) << read.message();
    ASSERT_GE(read->spaces.size(), 2U);

    const sidebar::Onboarding::Mac mac{.hasChrome = true, .hasArc = true};
    model = std::make_shared<OnboardingModel>(
        sidebar::Onboarding(mac, sidebar::OnboardingPage::arc), true,
        std::vector<app::ChromeProfiles::Info>{{.folder = "Default", .name = "Work"}},
        sidebar::ArcImportPlan(*read, state->layout(), {"Default"}), defaults);
    context.actions.welcome.importArc = [this](OnboardingModel&, const sidebar::ArcImportPlan& plan) {
      return state->importArc(plan);
    };
    context.actions.welcome.keyForFolder = [](const std::string& folder) { return folder; };

    window = std::make_unique<app::WindowHost>(
        context, platform::WindowOptions{.kind = platform::WindowKind::window, .frame = {80, 80, 820, 480}, .title = "Welcome"},
        Page{model});
    window->window().orderFront();
    ASSERT_TRUE(driver.waitUntil([&] { return window->window().isVisible() && window->repaints() > 0; }));
    driver.settle();
  }

  // Clicks the middle of the node with the label in `host` with the real
  // pointer.
  void click(app::WindowHost& host, const std::string& label) {
    const ui::Node* node = viewsupport::labelled(host.host().layout(), label);
    ASSERT_NE(node, nullptr) << label;
    const base::Point at = platform::flipped(host.toScreen(node->frame().center()), system.desktopFrame().height());
    driver.xdotool({"mousemove", std::to_string(static_cast<int>(at.x)), std::to_string(static_cast<int>(at.y))});
    driver.xdotool({"click", "1"});
    driver.settle();
  }

  bool shows(const std::string& label) { return viewsupport::labelled(window->host().layout(), label) != nullptr; }
  bool showsText(const std::string& text) { return hasText(window->host().layout(), text); }
  static bool hasText(const ui::Node& node, const std::string& text) {
    if (node.text() == text) return true;
    return std::ranges::any_of(node.children(), [&](const auto& child) { return hasText(*child, text); });
  }

  X11Driver driver;
  platform::x11::X11WindowSystem& system = driver.x11();
  ui::PangoTextEngine text;
  app::WindowContext context{system, driver.loop(), text};
  actionsupport::RecordingController controller{context};
  testsupport::TempFolder folder;
  testsupport::TempFolder arc;
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  std::unique_ptr<sidebar::SidebarState> state = viewsupport::stateWith({viewsupport::space("H", "Mine")});
  std::shared_ptr<OnboardingModel> model;
  std::unique_ptr<app::WindowHost> window;
};

TEST_F(ArcPageOnDisplayTest, OnlyTheSpacesLeftTickedGoIntoTheSidebar) {
  const std::vector<ArcPanel::Choice> choices = model->plan()->choices();
  const std::string left = choices.back().space.title;

  click(*window, "Choose…");
  ASSERT_TRUE(driver.waitUntil([&] { return shows("Import " + left); })) << "the chooser";
  // The cards change over with an animation on the loop's virtual clock.
  driver.loop().advance(1);
  driver.settle();
  click(*window, "Import " + left);
  ASSERT_TRUE(driver.waitUntil([&] { return !model->plan()->choices().back().include; }));

  const std::size_t expected = choices.size() - 1;
  ASSERT_TRUE(driver.waitUntil([&] {
    return model->primaryTitle() == "Import " + std::to_string(expected) + (expected == 1 ? " Space" : " Spaces");
  }));
  click(*window, "primary");
  ASSERT_TRUE(driver.waitUntil([&] { return model->imported().has_value(); })) << "the primary button imported";
  EXPECT_EQ(model->imported(), static_cast<int>(expected));
  EXPECT_TRUE(driver.waitUntil([&] { return showsText(ArcPanel::importedTitle(static_cast<int>(expected))); }));

  std::vector<std::string> ids;
  for (const sidebar::Space& space : state->layout().spaces) ids.push_back(space.id);
  EXPECT_EQ(std::ranges::count(ids, choices.back().id()), 0) << "the Space left out stays out";
  const auto first = std::ranges::find_if(state->layout().spaces,
                                          [&](const sidebar::Space& s) { return s.id == choices.front().id(); });
  ASSERT_NE(first, state->layout().spaces.end());
  EXPECT_EQ(first->profile, "Default");
}

}  // namespace
