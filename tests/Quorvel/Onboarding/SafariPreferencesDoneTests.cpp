// The Safari, preferences and done pages of the onboarding: what each shows
// for the model, what their controls change, and a picture of each page in
// its frame.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Quorvel/Onboarding/DonePanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/PreferencesPanel.hpp"
#include "Quorvel/Onboarding/SafariPanel.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "Support/TempFolder.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace app {
namespace {

using P = sidebar::OnboardingPage;
using Permission = OnboardingModel::SafariPermission;
using Login = OnboardingModel::LoginResult;
using Line = DonePanel::Line;

// A profile of a browser ("" for the fallback profile that names none).
ChromeProfiles::Info profile(std::string folder, std::string browser = "google-chrome") {
  // The folder is used twice, as itself and inside the name, so it is copied while the browser can
  // be moved. profile("Default") is named "Name Default", which keeps a name from passing for a
  // folder.
  return {.folder = folder, .name = "Name " + folder, .browser = std::move(browser)};
}

// GoogleTest builds a new fixture for each test, so the temporary folder, the defaults and the
// actions start fresh and a test may change them freely. Tests take their model from make() and
// then steer it through its setters, before or after a view is hosted on it.
class PagesTest : public ::testing::Test {
 protected:
  // A model on `page`; with `imported`, an Arc import that added that many
  // Spaces has run.
  std::shared_ptr<OnboardingModel> make(bool hasChrome, std::vector<ChromeProfiles::Info> chrome = {},
                                        std::optional<int> imported = std::nullopt, P page = P::done,
                                        bool hasSafari = false) {
    // An import implies Arc, so hasArc is derived from `imported`. No value and 0 are different
    // cases: with no value Arc is absent and no import runs; with 0 an import runs and adds
    // nothing, which the checklist reports as "Arc: nothing imported".
    const sidebar::Onboarding::Mac mac{.hasChrome = hasChrome, .hasArc = imported.has_value(), .hasSafari = hasSafari};
    std::optional<sidebar::ArcImportPlan> plan;
    if (imported) {
      // The plan holds one Space whatever `imported` is. The count comes from the stub below, so 3
      // leads to "Arc: 3 Spaces imported" from this same plan.
      sidebar::ArcLayout arc;
      arc.spaces.push_back(sidebar::Space{.id = "arc", .title = "S", .profile = "P"});
      plan = sidebar::ArcImportPlan(arc, sidebar::ArcLayout{}, {"Default"});
    }
    // When an import is wanted the flow starts on the Arc page, so that primary() below is pressed
    // there; `page` is put in place afterwards. hasChrome goes both into the flow's `mac` and to
    // the model itself, so the two agree.
    auto model = std::make_shared<OnboardingModel>(sidebar::Onboarding(mac, imported ? P::arc : page), hasChrome,
                                                   std::move(chrome), std::move(plan), defaults);
    if (imported) {
      // Only this local copy gets the stub; the fixture's `actions` keep their own importArc for
      // the page under test.
      WelcomeActions importing = controller.actions().welcome;
      importing.importArc = [n = *imported](OnboardingModel&, const sidebar::ArcImportPlan&) { return n; };
      model->primary(importing);
      // Replacing the flow moves the model to `page` but keeps the import's result, which the
      // checklist's Arc line reads. Done before primary(), it would press the button of another
      // page and no import would be recorded.
      model->setFlow(sidebar::Onboarding(mac, page));
    }
    return model;
  }

  // The page as its window hands it the actions.
  ui::View withActions(ui::View page) { return page.environment<WelcomeActionsKey>(actions); }

  // Members are built in this order and destroyed in reverse. `defaults` needs the folder's path
  // and `actions` are taken from the controller, so neither pair may be swapped.
  testsupport::TempFolder folder;
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  actionsupport::RecordingController controller;
  WelcomeActions actions = controller.actions().welcome;
};

// Each row sets up one model and compares the whole list, so a missing, extra or misplaced line
// fails just as a wrong text or flag does. The flag tells whether the line is settled: 2 of 2
// profiles connected is true, 1 of 2 is false.
TEST_F(PagesTest, TheChecklistFollowsTheModel) {
  const Line safariOpen{"Safari: not allowed yet", false};
  const Line opens{"Opens when you log in", true};
  const Line pause{"Pause any time with Ctrl+Alt+Super+S", true};
  // The defaults describe the barest model: no browser, no import, Safari not asked, opening at
  // login switched on. A row names only what departs from that, in the order of the members, as
  // designated initializers require.
  struct Case {
    const char* what;
    bool hasChrome = false;
    std::vector<ChromeProfiles::Info> chrome = {};
    // No value skips setPicked() and leaves the model's own pick. An empty set is a real pick of
    // nothing and leads to "not used for now".
    std::optional<std::set<std::string>> picked = std::nullopt;  // all when not given
    std::set<std::string> connected = {};
    std::set<std::string> installed = {};
    bool running = true;
    bool storeLive = false;
    std::optional<int> imported = std::nullopt;
    Permission safari = Permission::notAsked;
    bool hasSafari = false;
    // The switch decides the login line only while `login` is notApplied. Any other result
    // outweighs it: false here with Login::opens still gives "Opens when you log in", and true
    // with doesNotOpen gives "Doesn't open at login".
    bool openAtLogin = true;
    Login login = Login::notApplied;
    std::vector<Line> lines;
  };
  // Only picked profiles count: with "Profile 1" picked and "Default" connected, the line reads "1
  // profile, 0 connected". When some are not connected a second line follows. If one of them has
  // the extension, it depends on whether the browser runs: wait for use, or open it. If none has,
  // it depends on whether the store has the extension.
  const std::vector<Case> cases{
      {.what = "no Chrome, no import: the login line first", .lines = {opens, pause}},
      {.what = "no Chrome, an import of nothing",
       .imported = 0,
       .lines = {{"Arc: nothing imported", false}, opens, pause}},
      {.what = "three Spaces imported",
       .imported = 3,
       .lines = {{"Arc: 3 Spaces imported", true}, opens, pause}},
      {.what = "one Space imported",
       .imported = 1,
       .lines = {{"Arc: 1 Space imported", true}, opens, pause}},
      {.what = "Chrome, nothing picked",
       .hasChrome = true,
       .chrome = {profile("Default")},
       .picked = std::set<std::string>{},
       .lines = {{"Google Chrome: not used for now", false}, opens, pause}},
      {.what = "one connected, one installed, Chrome running",
       .hasChrome = true,
       .chrome = {profile("Default"), profile("Profile 1")},
       .connected = {"Default"},
       .installed = {"Profile 1"},
       .lines = {{"Google Chrome: 2 profiles, 1 connected", false},
                 {"1 more has the extension and will connect when used", false},
                 opens,
                 pause}},
      {.what = "one connected, one installed, Chrome not running",
       .hasChrome = true,
       .chrome = {profile("Default"), profile("Profile 1")},
       .connected = {"Default"},
       .installed = {"Profile 1"},
       .running = false,
       .lines = {{"Google Chrome: 2 profiles, 1 connected", false}, {"Open Google Chrome to connect it", false}, opens,
                 pause}},
      {.what = "two installed, none connected, Chrome running",
       .hasChrome = true,
       .chrome = {profile("Default"), profile("Profile 1")},
       .installed = {"Default", "Profile 1"},
       .lines = {{"Google Chrome: 2 profiles, 0 connected", false},
                 {"2 more have the extension and will connect when used", false},
                 opens,
                 pause}},
      {.what = "two installed, Chrome not running",
       .hasChrome = true,
       .chrome = {profile("Default"), profile("Profile 1")},
       .installed = {"Default", "Profile 1"},
       .running = false,
       .lines = {{"Google Chrome: 2 profiles, 0 connected", false}, {"Open Google Chrome to connect them", false},
                 opens, pause}},
      {.what = "one picked, no extension anywhere",
       .hasChrome = true,
       .chrome = {profile("Default"), profile("Profile 1")},
       .picked = std::set<std::string>{"Profile 1"},
       .connected = {"Default"},
       .lines = {{"Google Chrome: 1 profile, 0 connected", false},
                 {"The Quorvel extension is coming soon: we'll remind you", false},
                 opens,
                 pause}},
      {.what = "one picked, no extension anywhere, the extension in the store",
       .hasChrome = true,
       .chrome = {profile("Default")},
       .storeLive = true,
       .lines = {{"Google Chrome: 1 profile, 0 connected", false},
                 {"Add the extension in Settings \u203a Profiles when you're ready", false},
                 opens,
                 pause}},
      {.what = "every picked profile connected",
       .hasChrome = true,
       .chrome = {profile("Default"), profile("Profile 1")},
       .connected = {"Default", "Profile 1"},
       .lines = {{"Google Chrome: 2 profiles, 2 connected", true}, opens, pause}},
      {.what = "Chromium's profiles are Chromium's",
       .hasChrome = true,
       .chrome = {profile("chromium/Default", "chromium")},
       .installed = {"chromium/Default"},
       .running = false,
       .lines = {{"Chromium: 1 profile, 0 connected", false}, {"Open Chromium to connect it", false},
                 opens, pause}},
      {.what = "a profile known by its folder alone is that folder's browser's",
       .hasChrome = true,
       .chrome = {profile("Default", "")},
       .connected = {"Default"},
       .lines = {{"Google Chrome: 1 profile, 1 connected", true}, opens, pause}},
      {.what = "no Safari here: no line for it, whatever the permission",
       .safari = Permission::allowed,
       .lines = {opens, pause}},
      {.what = "Safari allowed where there is Safari",
       .safari = Permission::allowed,
       .hasSafari = true,
       .lines = {{"Safari: allowed", true}, opens, pause}},
      {.what = "Safari refused where there is Safari",
       .safari = Permission::denied,
       .hasSafari = true,
       .lines = {safariOpen, opens, pause}},
      {.what = "not opening at login",
       .openAtLogin = false,
       .lines = {{"Doesn't open at login", false}, pause}},
      {.what = "asked to open at login, and it failed",
       .login = Login::failed,
       .lines = {{"Couldn't set Quorvel to open at login", false}, pause}},
      {.what = "the pick not applied, nothing registered",
       .login = Login::doesNotOpen,
       .lines = {{"Doesn't open at login", false}, pause}},
      {.what = "turned off, yet an entry still opens it", .openAtLogin = false, .login = Login::opens,
       .lines = {opens, pause}},
  };
  for (const Case& c : cases) {
    // A new model for each row keeps picks, connections and login results of one row out of the
    // next.
    std::shared_ptr<OnboardingModel> model = make(c.hasChrome, c.chrome, c.imported, P::done, c.hasSafari);
    if (c.picked) model->setPicked(*c.picked);
    model->setConnected(c.connected);
    model->setInstalled(c.installed);
    model->setChromeRunning(c.running);
    model->setStoreLive(c.storeLive);
    model->setSafari(c.safari);
    model->setOpenAtLogin(c.openAtLogin);
    model->setLogin(c.login);
    // Without a browser the list starts with what is missing.
    std::vector<DonePanel::Line> expected = c.lines;
    // The rows leave this line out to stay short. With it in front, "three Spaces imported"
    // expects four lines: the missing browser, Arc, login and pause.
    if (!c.hasChrome) {
      expected.insert(expected.begin(),
                      {"No browser yet: install Chromium (apt install chromium) to open your pages", false});
    }
    // The check is not fatal, so the remaining rows still run after a failure, and `what` tells
    // which row it was.
    EXPECT_EQ(DonePanel{model}.lines(), expected) << c.what;
  }
}

// One host lives through the change, so the new text can only come from the view following its
// model. A second host would draw the right text even if the redraw were broken.
TEST_F(PagesTest, TheChecklistRedrawsAsTheRefreshFindsTheExtension) {
  std::shared_ptr<OnboardingModel> model = make(true, {profile("Default")});
  ui::TestHost host(DonePanel{model}, onboardingStageSize);
  ASSERT_NE(host.findText("Google Chrome: 1 profile, 0 connected"), nullptr);
  EXPECT_NE(host.findText("The Quorvel extension is coming soon: we'll remind you"), nullptr);
  // This connects the only profile, 1 of 1, so the hint about the extension has to go as well as
  // the count change.
  model->setConnected({"Default"});
  EXPECT_NE(host.findText("Google Chrome: 1 profile, 1 connected"), nullptr);
  EXPECT_EQ(host.findText("The Quorvel extension is coming soon: we'll remind you"), nullptr);
}

TEST_F(PagesTest, TheSafariPageFollowsTheRequest) {
  struct Case {
    Permission state;
    std::vector<const char*> shown;
  };
  const std::vector<Case> cases{
      {Permission::notAsked, {"Allow Safari\u2026", "The system will ask once. You can say no and still use your other browsers."}},
      {Permission::asking, {"Look for the system's question and click Allow."}},
      {Permission::allowed, {"Safari is allowed"}},
      {Permission::denied, {"Not allowed. That's fine."}},
  };
  // This model is told there is no Safari, yet the page can be drawn, because the panel is built
  // directly and not reached through the flow.
  std::shared_ptr<OnboardingModel> model = make(false, {}, std::nullopt, P::safari);
  ui::TestHost host(withActions(SafariPanel{model}), onboardingStageSize);
  const std::vector<const char*> every{"Allow Safari\u2026", "Look for the system's question and click Allow.",
                                       "Safari is allowed", "Not allowed. That's fine."};
  // The four states pass through one host in turn, so a text left over from the state before fails
  // the check too.
  for (const Case& c : cases) {
    model->setSafari(c.state);
    for (const char* text : every) {
      // The string_view makes std::find compare characters. Two plain const char* would compare
      // addresses, and equal literals need not share one.
      const bool expected = std::find(c.shown.begin(), c.shown.end(), std::string_view(text)) != c.shown.end();
      EXPECT_EQ(host.findText(text) != nullptr, expected) << text;
    }
    // No system settings here to send the user to.
    EXPECT_EQ(host.findText("Open Automation Settings"), nullptr);
  }
}

TEST_F(PagesTest, AllowingSafariAsksThroughTheModel) {
  std::shared_ptr<OnboardingModel> model = make(false, {}, std::nullopt, P::safari);
  int asked = 0;
  // This has to be set before withActions() takes the actions, or the page would be hosted with
  // the fixture's own action. The stub moves the model to asking and leaves it there, as if the
  // system's question were still open. It refers to `asked`, which is declared before the host and
  // so outlives it.
  actions.allowSafari = [&](OnboardingModel& asking) {
    ++asked;
    asking.setSafari(Permission::asking);
  };
  ui::TestHost host(withActions(SafariPanel{model}), onboardingStageSize);
  // The click goes to where the text is laid out, so the button must really lie there; calling the
  // action directly would not show that.
  host.click(host.frameOfText("Allow Safari\u2026").center());
  EXPECT_EQ(asked, 1);
  EXPECT_NE(host.findText("Look for the system's question and click Allow."), nullptr);
}

// Hours without an entry, such as 48 or -5, must survive being shown: the title is empty, no entry
// is checked and the number stays until the user picks another.
TEST_F(PagesTest, TheArchiveMenuShowsTheEntryOfTheHoursAndKeepsAnUnknownCount) {
  struct Case {
    std::int64_t hours;
    const char* shown;
  };
  const std::vector<Case> cases{
      {0, "Never"}, {12, "12 hours"}, {24, "24 hours"}, {168, "7 days"}, {720, "30 days"}, {48, ""}, {-5, ""},
  };
  for (const Case& c : cases) {
    // Each row ends by storing 168 in its model, so the next one needs a new model.
    std::shared_ptr<OnboardingModel> model = make(false, {}, std::nullopt, P::preferences);
    model->setArchiveAfter(c.hours);
    PreferencesPanel panel{model};
    EXPECT_EQ(panel.archiveMenu().shownTitle(), c.shown) << c.hours;
    const ui::Menu menu = panel.archiveMenu().menu();
    for (const ui::MenuItem& item : menu.items) {
      // For 12 just "12 hours" may be checked. For 48 `shown` is empty, so no entry with a title
      // may be.
      EXPECT_EQ(item.checked, item.title == c.shown) << c.hours << " " << item.title;
    }
    // Only picking an entry changes the model.
    EXPECT_EQ(model->archiveAfter(), c.hours);
    // The item is looked up in `menu`, a named local, so it stays alive until its action has run.
    // The pick works from an unknown count as well: 48 becomes 168.
    const ui::MenuItem* week = menu.find({"7 days"});
    ASSERT_NE(week, nullptr);
    week->action();
    EXPECT_EQ(model->archiveAfter(), 168);
  }
}

TEST_F(PagesTest, TheEngineMenuListsEveryEngineByName) {
  std::shared_ptr<OnboardingModel> model = make(false, {}, std::nullopt, P::preferences);
  const settings::PopUpMenu menu = PreferencesPanel{model}.engineMenu();
  // This is fatal because the loop below uses one index for both lists. Comparing by index also
  // fixes the order of the entries, not just their names.
  ASSERT_EQ(menu.entries.size(), sidebar::CommandSearch::engines.size());
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    EXPECT_EQ(menu.entries[i].title, sidebar::CommandSearch::engines[i].name);
    EXPECT_EQ(menu.entries[i].value, sidebar::CommandSearch::engines[i].name);
  }
  // Nothing is stored in this test's new folder, so this is the engine shown when no choice was
  // saved.
  EXPECT_EQ(menu.shownTitle(), "Google");
  const std::string last(sidebar::CommandSearch::engines.back().name);
  // The temporary menu lives until the end of the statement, so the found item can still be used
  // for the call. Keeping the pointer in a variable would outlast the menu.
  menu.menu().find({last})->action();
  EXPECT_EQ(model->engine(), last);
}

TEST_F(PagesTest, ThePicksChangeOnlyTheModel) {
  // Both values are stored before make(), so the model starts from them. They differ from the
  // later picks, "DuckDuckGo" and 720, so a write made too early would show in the reread at the
  // end.
  defaults.set("searchEngine", "Bing");
  defaults.set("archiveAfterHours", 24);
  std::shared_ptr<OnboardingModel> model = make(false, {}, std::nullopt, P::preferences);
  ui::TestHost host(PreferencesPanel{model}, onboardingStageSize);
  EXPECT_NE(host.findText("Bing"), nullptr);
  EXPECT_NE(host.findText("24 hours"), nullptr);
  // No updater here, so no switch for one.
  EXPECT_EQ(host.findText("Check for updates automatically"), nullptr);
  EXPECT_EQ(host.findLabel("Check for updates automatically"), nullptr);
  host.click(host.frameOfLabel("Open at login").center());
  EXPECT_FALSE(model->openAtLogin());
  // These panels are throwaways on the same model. The hosted page can show "30 days" afterwards
  // only because the pick goes into the model and not into the panel.
  PreferencesPanel{model}.engineMenu().menu().find({"DuckDuckGo"})->action();
  PreferencesPanel{model}.archiveMenu().menu().find({"30 days"})->action();
  EXPECT_EQ(model->engine(), "DuckDuckGo");
  EXPECT_EQ(model->archiveAfter(), 720);
  EXPECT_NE(host.findText("30 days"), nullptr);
  // Nothing is written until the onboarding finishes.
  base::Defaults reread{"dev.drennick.quorvel", folder.path()};
  // `reread` is a second object on the same domain and folder, so it sees what was stored there
  // and not what the model holds.
  EXPECT_EQ(reread.stringValue("searchEngine"), "Bing");
  EXPECT_EQ(reread.intValue("archiveAfterHours"), 24);
  EXPECT_FALSE(model->sawPreferences());
}

TEST_F(PagesTest, EachPageInItsFrame) {
  // Each host gets a pointer to this engine, so it is declared outside the loop and outlives them.
  ui::PangoTextEngine text;
  struct Picture {
    const char* file;
    // A picture holds a function and not a finished view, because its model is made only when the
    // loop reaches it.
    std::function<ui::View(std::shared_ptr<OnboardingModel>)> page;
    std::function<void(OnboardingModel&)> setUp;
  };
  const std::vector<Picture> pictures{
      {"Onboarding-safari.png", [](auto model) { return DemoFrame(SafariPanel{model}); }, [](OnboardingModel&) {}},
      {"Onboarding-safari-asking.png", [](auto model) { return DemoFrame(SafariPanel{model}); },
       [](OnboardingModel& m) { m.setSafari(Permission::asking); }},
      {"Onboarding-safari-denied.png", [](auto model) { return DemoFrame(SafariPanel{model}); },
       [](OnboardingModel& m) { m.setSafari(Permission::denied); }},
      {"Onboarding-preferences.png", [](auto model) { return SetupFrame(PreferencesPanel{model}); },
       [](OnboardingModel& m) { m.setAutoUpdate(false); }},
      {"Onboarding-done.png", [](auto model) { return DemoFrame(DonePanel{model}); },
       [](OnboardingModel& m) {
         // One of the two profiles is connected and the other has the extension, so the picture
         // includes an unsettled browser line, "Google Chrome: 2 profiles, 1 connected".
         m.setConnected({"Default"});
         m.setInstalled({"Profile 1"});
       }},
  };
  for (const Picture& picture : pictures) {
    // All pictures share this start, with 2 imported Spaces, which the done page lists. The flow
    // stays on the done page throughout; which panel is drawn depends on the picture alone.
    std::shared_ptr<OnboardingModel> model = make(true, {profile("Default"), profile("Profile 1")}, 2);
    picture.setUp(*model);
    const ui::View page = ui::ZStack({WelcomeBackground(), picture.page(model)});
    ui::TestHost host(withActions(page), {820, 460}, {.text = &text});
    // The test passes once the PNG is written. How the page looks is left to a person.
    EXPECT_TRUE(host.writePng(viewsupport::pngPath(picture.file), Welcome::ink).ok()) << picture.file;
  }
}

}  // namespace
}  // namespace app
