// What the controller follows outside the sidebar: the front application,
// the screens, and time passing, which ages idle Today tabs into the archive.

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"

namespace {

using app::AppDelegate;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;

std::vector<std::string> archivedIds(const sidebar::SidebarState& state) {
  std::vector<std::string> ids;
  for (const auto& closed : state.archive()) ids.push_back(closed.tab.id);
  return ids;
}

struct ArchiveCase {
  const char* name;
  std::optional<int> hours;  // "archiveAfterHours"; none: unset
  double wait;               // seconds after launch
  bool archived;
};

class ArchiveTimerTest : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveTimerTest, IdleTodayTabsAgeIntoTheArchiveOnlyWhenAHourLimitIsSet) {
  const ArchiveCase& c = GetParam();
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1", "T2"}));
  if (c.hours) harness.defaults().set("archiveAfterHours", *c.hours);
  AppDelegate& app = harness.launch();
  sidebar::SidebarState& state = *app.windows().at(0)->state;
  state.setSelectedTab("T1");

  harness.loop.advance(c.wait);

  // The selected tab never ages.
  std::vector<std::string> expected;
  if (c.archived) expected = {"T2"};
  EXPECT_EQ(archivedIds(state), expected);
  EXPECT_EQ(state.selectedTab(), "T1");
}

INSTANTIATE_TEST_SUITE_P(
    Hours, ArchiveTimerTest,
    ::testing::Values(
        // The first check stamps the tabs that have no activity yet; they
        // go at the first check more than 24 hours after that.
        ArchiveCase{"TwentyFourHoursAtTheNextTick", 24, 300 + 24 * 3600 + 300, true},
        ArchiveCase{"TwentyFourHoursNotYetDue", 24, 300 + 24 * 3600, false},
        ArchiveCase{"Zero", 0, 300 + 48 * 3600, false},
        ArchiveCase{"Negative", -5, 300 + 48 * 3600, false},
        ArchiveCase{"Unset", std::nullopt, 300 + 48 * 3600, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppObserversTest, AnotherApplicationComingToTheFrontRefreshesTheSidebar) {
  AppHarness harness;
  AppDelegate& app = harness.launch();
  app::SidebarWindow& window = *app.windows().at(0);
  ASSERT_FALSE(app.paused());
  window.visibility.paused = true;  // stale until the next refresh

  harness.system.setFrontApplication(platform::Application{4242, "org.example.Editor"});

  EXPECT_FALSE(window.visibility.paused);
}

}  // namespace
