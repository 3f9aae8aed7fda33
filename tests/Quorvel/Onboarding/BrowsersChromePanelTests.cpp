/*
 * Tests the onboarding pages that list the browsers found and their Chrome profiles, along with
 * the helpers for a profile's status and avatar. Wording and precedence are checked by tables of
 * cases on static functions. For the rest, a fixture builds an OnboardingModel from a list of
 * profiles, shows a page in a ui::TestHost and then changes the model through its setters, so the
 * page has to follow by itself. Pressing a button to add the extension ends in the `opened` list
 * instead of a browser.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Quorvel/Onboarding/Avatar.hpp"
#include "Quorvel/Onboarding/BrowsersPanel.hpp"
#include "Quorvel/Onboarding/ChromePanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/ProfileRow.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Support/TempFolder.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace app {
namespace {

using P = sidebar::OnboardingPage;
using Info = ChromeProfiles::Info;
using Status = ProfileRow::Status;

// The folder is the profile's key. Profiles of "google-chrome" use it bare, as in "Default", those
// of other browsers put the browser id in front, as in "chromium/Default". An empty browser stands
// for a profile known by its folder alone.
Info profile(std::string folder, std::string name, std::string browser = "google-chrome") {
  return {.folder = std::move(folder), .name = std::move(name), .browser = std::move(browser)};
}

// Gives each test its own settings folder and a record of what the pages asked to open.
class ChromePagesTest : public ::testing::Test {
 protected:
  std::shared_ptr<OnboardingModel> make(std::vector<Info> profiles, bool hasChrome = true) {
    const sidebar::Onboarding::Mac mac{.hasChrome = hasChrome, .hasArc = false};
    // hasChrome goes in twice, once into the facts about the machine and once to the model, and
    // the two must agree. There is no Arc plan, as these pages don't use one.
    auto model = std::make_shared<OnboardingModel>(sidebar::Onboarding(mac, P::browsers), hasChrome,
                                                   std::move(profiles), std::nullopt, defaults);
    return model;
  }
  // The page as its window hands it the actions.
  ui::View withActions(ui::View page) {
    WelcomeActions actions = controller.actions().welcome;
    // Replaces the action that would open a browser, so a test can count the presses and see for
    // which folder each one was.
    actions.addExtension = [this](const std::string& folder) { opened.push_back(folder); };
    return page.environment<WelcomeActionsKey>(actions);
  }

  // Declared before `defaults`, which needs its path while the members are being built in order.
  testsupport::TempFolder folder;
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  std::vector<std::string> opened;  // what "Add extension" and "Open again" asked to open
  actionsupport::RecordingController controller;
};

TEST_F(ChromePagesTest, TheChromeCardCountsProfilesAndNamesTheBrowserFound) {
  struct Case {
    bool hasChrome;
    std::size_t profiles;
    std::size_t connected;
    const char* detail;
  };
  // With none connected the line asks for the extension. One of one is just "connected", one of
  // three is "1 connected", two of two is "all connected". Without a browser the counts don't
  // matter and the text tells how to install one.
  const Case cases[] = {
      {true, 0, 0, "0 profiles found · needs the Quorvel extension"},
      {true, 1, 0, "1 profile found · needs the Quorvel extension"},
      {true, 2, 0, "2 profiles found · needs the Quorvel extension"},
      {true, 1, 1, "1 profile found · connected"},
      {true, 3, 1, "3 profiles found · 1 connected"},
      {true, 2, 2, "2 profiles found · all connected"},
      {false, 0, 0,
       "Quorvel works with Chromium and Google Chrome. Install Chromium from your distribution (on Debian: apt "
       "install chromium), then add the Quorvel extension to it."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrowsersPanel::chromeDetail(c.hasChrome, c.profiles, c.connected), c.detail) << c.profiles;
  }

  const ChromeProfiles::Browser* chrome = ChromeProfiles::browserWithId("google-chrome");
  const ChromeProfiles::Browser* chromium = ChromeProfiles::browserWithId("chromium");
  struct Named {
    std::vector<Info> profiles;
    std::vector<const ChromeProfiles::Browser*> installed;
    std::optional<std::string> name;
  };
  // Listed profiles decide before installed browsers do: two Chrome profiles give "Google Chrome"
  // even where only Chromium is installed. A name needs a single candidate, so two browsers give
  // none.
  const Named names[] = {
      // No profile listed: the browser installed, when there is one.
      {{}, {chromium}, "Chromium"},
      {{}, {chrome}, "Google Chrome"},
      {{}, {chrome, chromium}, std::nullopt},
      {{}, {}, std::nullopt},
      // Profiles listed: the browser they all come from.
      {{profile("Default", "Ann"), profile("Profile 1", "Bo")}, {chromium}, "Google Chrome"},
      {{profile("chromium/Default", "Ann", "chromium")}, {chrome, chromium}, "Chromium"},
      {{profile("google-chrome-beta/Default", "Ann", "google-chrome-beta")}, {}, "Google Chrome Beta"},
      // A profile known only by its folder belongs to that folder's browser.
      {{profile("chromium/Profile 2", "Profile 2", "")}, {chrome, chromium}, "Chromium"},
      // Two browsers at once: no one name.
      {{profile("Default", "Ann"), profile("chromium/Default", "Bo", "chromium")}, {chrome, chromium}, std::nullopt},
  };
  for (const Named& n : names) {
    std::shared_ptr<OnboardingModel> model = make(n.profiles);
    model->setBrowsers(n.installed);
    EXPECT_EQ(BrowsersPanel::chromeName(*model), n.name) << n.name.value_or("none");
    // Where there is no one name, sentences still need a noun, and "your browser" fills the gap.
    EXPECT_EQ(BrowsersPanel::browserName(*model), n.name.value_or("your browser"));
  }
}

// Compares the cards as data and then checks that the rendered page shows the same ones.
TEST_F(ChromePagesTest, OneCardPerBrowserFoundByItsOwnNameAndNoSafariCard) {
  struct Card {
    std::string name;
    bool found;
    std::string detail;
    bool operator==(const Card&) const = default;
  };
  struct Case {
    const char* what;
    bool hasChrome;
    std::vector<Info> profiles;
    std::vector<Card> cards;
  };
  // Taken from the function itself, because its wording is already checked in the test above.
  const std::string needed = BrowsersPanel::chromeDetail(false, 0);
  // The last case lists the Chromium profile first, yet Google Chrome's card leads: the order of
  // the cards doesn't come from the order of the profiles.
  const std::vector<Case> cases{
      {"no browser", false, {}, {{"Chromium or Google Chrome", false, needed}}},
      {"only Chromium",
       true,
       {profile("chromium/Default", "Ann", "chromium"), profile("chromium/Profile 1", "Bo", "chromium")},
       {{"Chromium", true, "2 profiles found · needs the Quorvel extension"}}},
      {"Chrome and Chromium",
       true,
       {profile("Default", "Ann"), profile("chromium/Default", "Bo", "chromium")},
       {{"Google Chrome", true, "1 profile found · needs the Quorvel extension"},
        {"Chromium", true, "1 profile found · needs the Quorvel extension"}}},
      {"a profile known only by its folder counts for that folder's browser",
       true,
       {profile("chromium/Profile 3", "Profile 3", ""), profile("Default", "Ann")},
       {{"Google Chrome", true, "1 profile found · needs the Quorvel extension"},
        {"Chromium", true, "1 profile found · needs the Quorvel extension"}}},
  };
  for (const Case& c : cases) {
    std::shared_ptr<OnboardingModel> model = make(c.profiles, c.hasChrome);
    std::vector<Card> cards;
    // Just name, found and detail are carried over, so a change of card width doesn't break this
    // test.
    for (const BrowserCard& card : BrowsersPanel::cards(*model)) cards.push_back({card.name, card.found, card.detail});
    EXPECT_EQ(cards, c.cards) << c.what;
    ui::TestHost host(BrowsersPanel{model}, onboardingStageSize);
    EXPECT_EQ(host.findText("Safari"), nullptr) << c.what;
    // Without a browser one card is still shown, but it must not carry the "Found" mark, so the
    // expected number is 0 and not the number of cards.
    EXPECT_EQ(host.findAll([](const ui::Node& n) { return n.text() == "Found"; }).size(),
              c.hasChrome ? c.cards.size() : 0u)
        << c.what;
    for (const Card& card : c.cards) EXPECT_NE(host.findText(card.detail), nullptr) << c.what << ": " << card.name;
  }
}

TEST_F(ChromePagesTest, EveryBrowserOfTheFamilyFitsTheStageInOneRow) {
  std::vector<Info> profiles{profile("Default", "A"), profile("google-chrome-beta/Default", "B", "google-chrome-beta"),
                             profile("google-chrome-unstable/Default", "C", "google-chrome-unstable"),
                             profile("chromium/Default", "D", "chromium")};
  const std::vector<BrowserCard> cards = BrowsersPanel::cards(*make(profiles));
  // The sum below counts three gaps, which is right only for four cards.
  ASSERT_EQ(cards.size(), 4u);
  // The ends and gaps take 60 + 66 = 126 before any card is added, so the four widths together may
  // use the stage's width less 126.
  double row = 2 * 30 + 22 * 3;
  for (const BrowserCard& card : cards) row += card.width;
  EXPECT_LE(row, onboardingStageSize.width);
  // A card that stands alone gets the full width; cards narrow only when they have to share the
  // row.
  EXPECT_EQ(BrowsersPanel::cards(*make({profile("Default", "A")})).front().width, BrowserCard::widest);
}

TEST(ChromePanel, TheHeaderCountsProfilesInTheSingularOnlyForOne) {
  struct Case {
    std::size_t profiles;
    const char* browser;
    const char* header;
  };
  const Case cases[] = {
      {0, "Chrome", "0 Chrome profiles"},
      {1, "Chrome", "1 Chrome profile"},
      {2, "Chromium", "2 Chromium profiles"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChromePanel::header(c.profiles, c.browser), c.header);
  // The footer names the browser it is given, so users of Chromium aren't sent to Chrome.
  EXPECT_EQ(ChromePanel::footer("Chromium"),
            "Use a profile later? Add the extension to it in Chromium any time: it shows up with its own Spaces.");
}

// Several facts can hold at once, and the order in which they are looked at decides the one status
// shown.
TEST(ProfileRow, TheStatusIsTheFirstThatHolds) {
  struct Case {
    ProfileRow::Facts facts;
    Status status;
    const char* text;
    const char* spoken;
  };
  // Connected wins even with the browser closed; then come installed, requested and a live store.
  // Facts left out keep their defaults, and browserRunning is then true: the second and third rows
  // differ in that alone.
  const Case cases[] = {
      {{.connected = true, .installed = true, .browserRunning = false}, Status::connected, "Connected",
       "Ann: extension connected"},
      // Installed while the browser is closed: even a requested profile asks to open it.
      {{.installed = true, .browserRunning = false, .storeLive = true, .requested = true}, Status::openBrowser,
       "Open Chromium to connect", "Ann: extension added; open Chromium to connect"},
      {{.installed = true, .storeLive = true, .requested = true}, Status::connecting,
       "Extension added · connecting…", "Ann: extension added, connecting"},
      {{.storeLive = true, .requested = true}, Status::waiting, "Waiting…", "Ann: waiting for the extension"},
      {{.storeLive = true}, Status::addExtension, "Add extension", "Add the extension to Ann"},
      // Asked for while the store is not live: nothing to wait for.
      {{.requested = true}, Status::comingSoon, "Coming soon", "Coming soon"},
      {{}, Status::comingSoon, "Coming soon", "Coming soon"},
  };
  for (const Case& c : cases) {
    const Status status = ProfileRow::statusOf(c.facts);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(ProfileRow::statusText(status, "Chromium"), c.text);
    // The spoken text names the profile, since a screen reader may land on the status without its
    // row. "Coming soon" is the exception and stays as it is.
    EXPECT_EQ(ProfileRow::statusAccessibility(status, "Ann", "Chromium"), c.spoken);
  }
}

// The header's notice and the rows' own statuses are separate texts, so both are checked.
TEST_F(ChromePagesTest, TheHeaderSaysComingSoonUntilEveryProfileHasTheExtension) {
  auto model = make({profile("A", "Ann"), profile("B", "Bo")});
  ui::TestHost host(withActions(ChromePanel{model}), onboardingStageSize);
  EXPECT_NE(host.findText("Extension coming soon"), nullptr);
  EXPECT_EQ(host.findAll([](const ui::Node& n) { return n.text() == "Coming soon"; }).size(), 2U);

  model->setInstalled({"A"});
  // Ann's profile has the extension but Bo's has nothing yet, and one such profile is enough to
  // keep the notice.
  EXPECT_TRUE(ChromePanel::extensionComingSoon(*model));
  model->setConnected({"B"});
  // Being connected counts as having the extension, even though "B" was never set as installed.
  EXPECT_FALSE(ChromePanel::extensionComingSoon(*model));
  EXPECT_EQ(host.findText("Extension coming soon"), nullptr);
  EXPECT_NE(host.findText("Connected"), nullptr);
  EXPECT_NE(host.findText("Extension added · connecting…"), nullptr);

  // Takes Bo's extension away again, so the notice would return if the store were not live; the
  // next check then rests on the store alone.
  model->setConnected({});
  model->setStoreLive(true);
  EXPECT_FALSE(ChromePanel::extensionComingSoon(*model));
  // With no profiles there is none that lacks the extension, so the notice is not shown.
  EXPECT_FALSE(ChromePanel::extensionComingSoon(*make({})));
}

// Follows one row from the button through waiting and connecting to connected, with the same host
// all along.
TEST_F(ChromePagesTest, AddingTheExtensionTicksTheProfileAndWaitsUntilTheBrowserReports) {
  auto model = make({profile("A", "Ann"), profile("B", "Bo")});
  // Without a live store the row would say "Coming soon" and there would be no button to press.
  model->setStoreLive(true);
  // Leaves Ann unticked at the start, so the tick found after the press can only come from it.
  model->setPicked({"B"});
  ui::TestHost host(withActions(ChromePanel{model}), onboardingStageSize);
  EXPECT_EQ(host.findText("1 Google Chrome profile"), nullptr);
  // The header counts all profiles listed, not the ticked ones; one of the two is ticked here.
  ASSERT_NE(host.findText("2 Google Chrome profiles"), nullptr);

  // One press does three things: it records the request, ticks the profile and asks for its folder
  // to be opened.
  host.click(host.frameOfLabel("Add the extension to Ann").center());
  EXPECT_EQ(model->requested(), (std::set<std::string>{"A"}));
  EXPECT_EQ(model->picked(), (std::set<std::string>{"A", "B"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"A"}));
  ASSERT_NE(host.findText("Waiting…"), nullptr);

  host.click(host.frameOfText("Open again").center());
  // Opening again repeats the action only, so the folder is in the list twice.
  EXPECT_EQ(opened, (std::vector<std::string>{"A", "A"}));

  // Unticking leaves the request standing.
  host.click(host.frameOfLabel("Use Ann").center());
  EXPECT_EQ(model->picked(), (std::set<std::string>{"B"}));
  EXPECT_EQ(model->requested(), (std::set<std::string>{"A"}));
  EXPECT_NE(host.findText("Waiting…"), nullptr);
  host.click(host.frameOfLabel("Use Ann").center());
  EXPECT_EQ(model->picked(), (std::set<std::string>{"A", "B"}));

  // The refresh moves the row on by itself.
  model->setInstalled({"A"});
  EXPECT_NE(host.findText("Extension added · connecting…"), nullptr);
  // The extension stays installed, but with the browser closed nothing can connect, so the row
  // asks to open it.
  model->setChromeRunning(false);
  EXPECT_NE(host.findText("Open Google Chrome to connect"), nullptr);
  // The browser still counts as closed here, and the row says connected all the same, because that
  // status comes first.
  model->setConnected({"A"});
  EXPECT_NE(host.findLabel("Ann: extension connected"), nullptr);
  EXPECT_EQ(opened.size(), 2U);  // nothing but the two presses opened anything
}

// "Character" means what a reader sees as one, which may be several code points, and its capital
// may be longer than itself.
TEST(Avatar, TheInitialIsTheFirstCharacterInUpperCase) {
  struct Case {
    const char* name;
    const char* initial;
  };
  // Cutting at the first byte or code point would break most of the unusual rows: the accent would
  // be lost, the joined emoji would become a lone person and the flag half a pair. An empty name
  // gives an empty initial.
  const Case cases[] = {
      {"work", "W"},
      {"\u00e9mile", "\u00c9"},       // é, one code point
      {"e\u0301mile", "E\u0301"},     // é as e and a combining accent stays one character
      {"\u00dfa", "SS"},              // ß has no one-letter capital
      {"\u03c9mega", "\u03a9"},       // ω
      {"\u6771\u4eac", "\u6771"},     // 東京
      {"\U0001F9D1\u200D\U0001F4BB dev", "\U0001F9D1\u200D\U0001F4BB"},  // a joined emoji, whole
      {"\U0001F1E9\U0001F1EA", "\U0001F1E9\U0001F1EA"},                  // a flag, whole
      {"1st", "1"},
      {"", ""},
      {"\xFF" "bad", "\xFF"},  // an ill-formed byte is kept, not crashed on
  };
  for (const Case& c : cases) EXPECT_EQ(Avatar::initial(c.name), c.initial) << c.name;
}

// The colour has to be the same each time for the same name, or avatars would change between
// visits.
TEST(Avatar, AProfileWithoutAColourGetsAPaletteColourByItsName) {
  const ChromeProfiles::Color own{.red = 0.1, .green = 0.2, .blue = 0.3};
  // A profile's own colour wins, and the name then has no say.
  EXPECT_EQ(Avatar::fill("Ann", own), ui::Color::rgb(0.1, 0.2, 0.3));
  EXPECT_EQ(Avatar::palette()[0], Welcome::denim);

  std::set<std::size_t> used;
  for (const char* name : {"Ann", "Bo", "Work", "Personal", "", "\u6771\u4eac", "\U0001F9D1\u200D\U0001F4BB",
                           "a much longer profile name than most"}) {
    const std::size_t index = Avatar::paletteIndex(name);
    // Stops here on a bad index, because the next lines use it to read the palette.
    ASSERT_LT(index, Avatar::palette().size()) << name;
    // The name is copied to another place in memory, so an index based on the address instead of
    // the characters would differ.
    EXPECT_EQ(Avatar::paletteIndex(std::string(name)), index) << name;
    EXPECT_EQ(Avatar::fill(name, std::nullopt), Avatar::palette()[index]);
    used.insert(index);
  }
  // Names may share a colour, as the palette is limited; what must not happen is that all eight
  // land on one.
  EXPECT_GT(used.size(), 1U) << "every name got the same colour";
}

TEST_F(ChromePagesTest, PaintsBothPagesInTheirFrames) {
  ui::PangoTextEngine text;
  // The four profiles end up in four states, top to bottom: connected, connecting, waiting and
  // ready to add. The last is also the only one left unticked.
  auto model = make({profile("chromium/Default", "Work", "chromium"),
                     profile("chromium/Profile 1", "\u00e9mile", "chromium"),
                     profile("chromium/Profile 2", "\u6771\u4eac", "chromium"),
                     profile("chromium/Profile 3", "Personal", "chromium")});
  model->setConnected({"chromium/Default"});
  model->setInstalled({"chromium/Default", "chromium/Profile 1"});
  model->setRequested({"chromium/Profile 2"});
  model->setPicked({"chromium/Default", "chromium/Profile 1", "chromium/Profile 2"});
  // Needed for the waiting and add states; otherwise those two rows would say "Coming soon".
  model->setStoreLive(true);
  const base::Size page{onboardingStageSize.width + 80, onboardingStageSize.height + 80};
  struct Picture {
    ui::View view;
    const char* file;
  };
  // The second and fourth pictures use fresh models, one without a browser and one whose store
  // isn't live. Each view keeps its own model, so all four can be built before the first is
  // painted.
  const Picture pictures[] = {
      {DemoFrame(BrowsersPanel{model}), "Onboarding-browsers.png"},
      {DemoFrame(BrowsersPanel{make({}, false)}), "Onboarding-browsers-without-chrome.png"},
      {SetupFrame(ChromePanel{model}), "Onboarding-chrome.png"},
      {SetupFrame(ChromePanel{make({profile("Default", "Ann"), profile("Profile 1", "Bo")})}),
       "Onboarding-chrome-coming-soon.png"},
  };
  for (const Picture& p : pictures) {
    // The actions wrap the whole stack, so the page gets them from the environment through the
    // frame around it.
    ui::TestHost host(withActions(ui::ZStack({WelcomeBackground(), p.view})), page, {.text = &text});
    ASSERT_TRUE(host.writePng(viewsupport::pngPath(p.file)).ok()) << p.file;
  }
}

}  // namespace
}  // namespace app
