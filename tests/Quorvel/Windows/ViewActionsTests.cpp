// A window is made with everything its views may ask of the application, or
// not at all: a missing action, clipboard, user defaults or settings service
// stops the program when the window is built, not when a button is pressed.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Onboarding/OnboardingWindow.hpp"
#include "Quorvel/Onboarding/WhatsNewCard.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

namespace {

// A complete application for one window or one case. The context is built from the loop, window
// system and text engine, and the controller from the context, so the members have to stay in this
// order.
struct Desktop {
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
};

TEST(ViewActionsDeathTest, AWindowMissingAnyOfWhatItsViewsAskForIsNotMade) {
  struct Case {
    const char* missing;
    // Clears one thing in an otherwise complete context.
    std::function<void(app::WindowContext&)> remove;
  };
  // The rows also reach into nested groups: the Space menu is tried under both the sidebar and the
  // Library, so a check of the outer actions alone would not pass.
  const std::vector<Case> cases{
      {"the user defaults", [](app::WindowContext& c) { c.defaults = nullptr; }},
      {"the thumbnailer", [](app::WindowContext& c) { c.actions.thumbnails = nullptr; }},
      {"the sidebar's Library", [](app::WindowContext& c) { c.actions.sidebar.showLibrary = nullptr; }},
      {"the Space menu's Manage Spaces", [](app::WindowContext& c) { c.actions.sidebar.spaceMenu.manageSpaces = nullptr; }},
      {"the Library's way back", [](app::WindowContext& c) { c.actions.library.showLibrary = nullptr; }},
      {"the Library's Space menu", [](app::WindowContext& c) { c.actions.library.spaceMenu.showProfileSettings = nullptr; }},
      {"the settings' pause switch", [](app::WindowContext& c) { c.actions.settings.setPaused = nullptr; }},
      {"the command bar's rows", [](app::WindowContext& c) { c.actions.commandBar.run = nullptr; }},
      {"the command bar's Escape", [](app::WindowContext& c) { c.actions.commandBar.dismiss = nullptr; }},
      {"the welcome's store page", [](app::WindowContext& c) { c.actions.welcome.addExtension = nullptr; }},
      {"the welcome's Safari permission", [](app::WindowContext& c) { c.actions.welcome.allowSafari = nullptr; }},
      {"the welcome's Chrome profiles", [](app::WindowContext& c) { c.actions.welcome.applyChrome = nullptr; }},
      {"the welcome's Arc import", [](app::WindowContext& c) { c.actions.welcome.importArc = nullptr; }},
      {"the welcome's page changes", [](app::WindowContext& c) { c.actions.welcome.pageChanged = nullptr; }},
      {"the welcome's finish", [](app::WindowContext& c) { c.actions.welcome.finish = nullptr; }},
      {"the welcome window's close", [](app::WindowContext& c) { c.actions.welcome.closed = nullptr; }},
      {"the welcome's profile keys", [](app::WindowContext& c) { c.actions.welcome.keyForFolder = nullptr; }},
      {"the What's New buttons", [](app::WindowContext& c) { c.actions.welcome.whatsNew = nullptr; }},
  };
  for (const Case& c : cases) {
    // A new desktop for each row keeps exactly one thing missing; with a shared one the removals
    // would add up and a later row could die for an earlier reason.
    Desktop desktop;
    c.remove(desktop.context);
    // The window is built in a child process, so its death leaves this loop running. The text is
    // matched against what the child wrote to stderr, so a crash without that message fails the
    // row.
    EXPECT_DEATH(app::WindowHost(desktop.context, {.frame = base::Rect(0, 0, 40, 30)}, ui::Spacer()), "check failed")
        << c.missing;
  }
  // Complete, it is made.
  Desktop desktop;
  // The counterpart to the rows above: without it they would also pass if no window could be made
  // at all.
  app::WindowHost made(desktop.context, {.frame = base::Rect(0, 0, 40, 30)}, ui::Spacer());
  EXPECT_EQ(desktop.context.hosts().size(), 1u);
}

TEST(ViewActionsDeathTest, AViewAskingForTheClipboardOrTheDefaultsOutsideAWindowStopsNamingIt) {
  // Runs a given question from inside a view's body, where the environment is at hand. The test
  // host stands in for a place that no application window has supplied.
  struct Probe {
    std::function<void(ui::Ctx&)> ask;
    ui::View body(ui::Ctx& ctx) const {
      ask(ctx);
      return ui::Spacer();
    }
  };
  // The pattern is the key's own name, so the message has to say which value was missing; stopping
  // for another reason does not pass.
  EXPECT_DEATH(ui::TestHost(Probe{[](ui::Ctx& ctx) { (void)ctx.environment<app::CopyTextKey>(); }}, {40, 30}).root(),
               "CopyTextKey");
  EXPECT_DEATH(ui::TestHost(Probe{[](ui::Ctx& ctx) { (void)ctx.environment<app::DefaultsKey>(); }}, {40, 30}).root(),
               "DefaultsKey");
  // So does a view of the welcome window built outside it.
  EXPECT_DEATH(ui::TestHost(app::WhatsNewCard{}, app::OnboardingWindow::whatsNewSize).root(), "WelcomeActions");
}

TEST(ViewActionsDeathTest, TheSettingsWindowIsNotMadeWithoutEveryService) {
  struct Case {
    const char* missing;
    std::function<void(app::SettingsServices&)> remove;
  };
  // Each row empties one service and leaves the others as the controller gave them.
  const std::vector<Case> cases{
      {"the user defaults", [](app::SettingsServices& s) { s.defaults = nullptr; }},
      {"the login item", [](app::SettingsServices& s) { s.setLoginEnabled = nullptr; }},
      {"the connected profiles", [](app::SettingsServices& s) { s.connected = nullptr; }},
      {"the file manager", [](app::SettingsServices& s) { s.reveal = nullptr; }},
      {"the open chooser", [](app::SettingsServices& s) { s.chooseOpenFile = nullptr; }},
      {"the save chooser", [](app::SettingsServices& s) { s.chooseSaveFile = nullptr; }},
      {"the Arc folder", [](app::SettingsServices& s) { s.arcFolder = nullptr; }},
  };
  for (const Case& c : cases) {
    Desktop desktop;
    // The services are held by value in a local, so clearing one here touches neither the
    // controller nor the next row.
    app::SettingsServices services = desktop.controller.settingsServices();
    c.remove(services);
    // Only the services are incomplete here; the context is whole, so the match on this word ties
    // the stop to the services' own check.
    EXPECT_DEATH(app::SettingsWindow(desktop.context, services), "complete") << c.missing;
  }
  Desktop desktop;
  // With nothing removed the window is made, which shows that the deaths above come from the
  // missing service and not from the setup.
  app::SettingsWindow made(desktop.context, desktop.controller.settingsServices());
  EXPECT_TRUE(made.model().services().complete());
}

}  // namespace
