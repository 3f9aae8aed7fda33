// The settings window of the running application on a real display (the
// Xvfb and openbox of scripts/with-x11): Ctrl+, in the sidebar opens it on
// General, and a host typed into a new link-routing rule with the real
// keyboard (xdotool) keeps every blank and comma where it was typed. Where
// to click is read from the settings' own view laid out with the same
// fonts. Every wait polls with a bound; the application is ended by its
// process id.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Settings/SettingsModel.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "Support/AppOnDisplay.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace {

using namespace std::chrono_literals;
using app::SettingsWindow;

class SettingsOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  // The preferences say nothing of the welcome flow.
  SettingsOnDisplayTest() { welcome = Welcome::unsaid; }

  // Waits (bounded) for the settings window: the application's window of
  // the settings' size, once it is the active window and the window manager
  // has stopped moving it (it may pass through other places on its way).
  std::optional<Window> settingsWindow() {
    std::optional<Window> found;
    std::optional<testsupport::WindowGeometry> before;
    int stillFor = 0;  // polls, 20 ms apart
    bool settled = testsupport::pollUntil(
        [&] {
          found.reset();
          for (Window window : look.shownBy(app->pid())) {
            testsupport::WindowGeometry seen = look.geometry(window);
            if (seen.width == SettingsWindow::width && seen.height == SettingsWindow::height) found = window;
          }
          if (!found || look.activeWindow() != *found) return false;
          const testsupport::WindowGeometry now = look.geometry(*found);
          stillFor = before && before->x == now.x && before->y == now.y ? stillFor + 1 : 0;
          before = now;
          return stillFor >= 10;
        },
        patience);
    if (!settled) return std::nullopt;
    return found;
  }

  // Where a labelled control of the settings stands in the window, as the
  // view lays it out with the system font.
  base::Point placeOf(app::SettingsModel& model, const std::string& label) {
    actionsupport::RecordingController controller;
    ui::TestHost host(controller.around(SettingsWindow::Content{&model}),
                      {SettingsWindow::width, SettingsWindow::height}, {.text = &text});
    const ui::Node* node = host.findLabel(label);
    EXPECT_NE(node, nullptr) << label;
    return node ? node->frame().center() : base::Point{};
  }

  sidebar::SavedState saved = testsupport::sample::work({});
  ui::PangoTextEngine text;
};

TEST_F(SettingsOnDisplayTest, CtrlCommaOpensTheSettingsOnGeneralAndTypedHostsKeepTheirBlanksAndCommas) {
  start(saved);
  if (HasFatalFailure()) return;

  // A click into an empty part of the panel makes it the key window; then
  // the settings key.
  ASSERT_TRUE(click(panelFrame.x + 128, panelFrame.y + panelFrame.height / 2)) << xdotoolLog();
  ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+comma"})) << xdotoolLog();
  std::optional<Window> window = settingsWindow();
  ASSERT_TRUE(window) << "no settings window\n" << logText();
  EXPECT_EQ(look.title(*window), "Settings");
  const testsupport::WindowGeometry at = look.geometry(*window);

  // The same state as the application's, to lay the window out as it does.
  auto state = std::make_shared<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(saved.layout));
  actionsupport::RecordingController services;
  app::SettingsModel model(services.settingsServices());
  model.setState(state);

  auto press = [&](const std::string& label) {
    const base::Point point = placeOf(model, label);
    return click(at.x + static_cast<int>(point.x), at.y + static_cast<int>(point.y));
  };
  // The selected tab's button is shaded: a point of the Links button beside
  // its symbol and label changes when it is chosen.
  const base::Point tab = placeOf(model, "tab: Links");
  auto shade = [&] {
    return look.screenshot(at.x + static_cast<int>(tab.x) - 30, at.y + static_cast<int>(tab.y), 1, 1).pixel(0, 0);
  };
  const ui::Color unselected = shade();
  ASSERT_TRUE(press("tab: Links"));
  const bool switched = testsupport::pollUntil([&] { return !(shade() == unselected); }, 5s);
  if (!switched) {
    // What the screen showed, for the person reading the failure.
    const testsupport::WindowGeometry screen = look.root();
    (void)look.screenshot(0, 0, screen.width, screen.height)
        .writePng(std::string(QUORVEL_BINARY_DIR) + "/SettingsOnDisplay-no-tab-switch.png");
  }
  EXPECT_EQ(look.title(*window), "Settings") << "whichever tab shows";
  ASSERT_TRUE(switched) << "title " << look.title(*window) << ", window at " << at << ", clicked at "
                        << placeOf(model, "tab: Links") << "\n"
                        << logText();
  model.setTab(SettingsWindow::Tab::links);
  ASSERT_TRUE(press("Air Traffic Control\u2026"));
  model.setShowATC(true);
  ASSERT_TRUE(press("New Route"));
  // The new rule's card, as the application now shows it.
  state->setRules({sidebar::RoutingRule{.hosts = {""}, .toSpace = true, .spaceID = saved.layout.spaces[0].id}});
  ASSERT_TRUE(press("Hosts 0"));

  // Blanks inside a host, blanks around commas and a trailing comma: the
  // field keeps them all while it is typed in, so what is stored is the
  // typed text split at its commas and trimmed.
  const std::string typed = "mail google.com ,  docs,";
  ASSERT_TRUE(xdotool({"type", "--delay", "30", typed})) << xdotoolLog();

  const std::vector<std::string> expected{"mail google.com", "docs", ""};
  std::optional<sidebar::SavedState> last;
  bool stored = testsupport::pollUntil(
      [&] {
        last = savedNow();
        return last && last->layout.rules.size() == 1 && last->layout.rules[0].hosts == expected;
      },
      patience);
  ASSERT_TRUE(stored) << "rules stored: " << (last ? last->layout.rules.size() : 0) << "\n" << logText();
  EXPECT_EQ(last->layout.rules[0].spaceID, saved.layout.spaces[0].id);
  EXPECT_EQ(last->layout.rules[0].exact, std::nullopt);
}

}  // namespace
