// Start-up, loading, saving and quitting of the application delegate, in
// process with the in-memory window system and virtual time.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "Base/Log.hpp"
#include "Quorvel/AppSupport.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/BridgePeer.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::AppHarness;
using testsupport::keeperOf;
using testsupport::quitting;
using testsupport::stateWithSpaces;

// Looks at the direct entries of the data folder only. Their order is unspecified, so callers
// check that there is exactly one before they use it.
std::vector<fs::path> quarantineFolders(const fs::path& data) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().filename().string().starts_with("Unreadable-")) found.push_back(entry.path());
  }
  return found;
}

using testsupport::LogLines;

TEST(AppLaunchTest, AFirstLaunchSavesTheEmptyStateAndOpensOneWindowBesideTheSidebar) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();

  EXPECT_TRUE(keeperOf(app).firstRun());
  EXPECT_TRUE(fs::exists(harness.data() / "state.bin"));
  // The first save writes the day's backup along with the state file; the backup's name comes from
  // the harness's start time.
  EXPECT_TRUE(fs::exists(harness.store().backupFile(AppHarness::start())));
  auto saved = harness.saved();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->layout.spaces.size(), 1u);
  EXPECT_EQ(saved->layout.spaces[0].title, "Home");

  // The 1440 x 900 screen with its 25-point bar: the page fills the visible
  // frame right of the 257-point sidebar and its 4-point gap.
  ASSERT_EQ(app.windows().size(), 1u);
  const auto& window = *app.windows()[0];
  EXPECT_EQ(window.profile, "Default");
  // 257 + 4 = 261 for x, 1440 - 261 = 1179 for the width, and 900 - 25 = 875 for the height.
  EXPECT_EQ(app.model().window(window.id)->frame, base::Rect(261, 0, 1179, 875));
  EXPECT_EQ(window.panel().frame(), base::Rect(0, 0, 257, 875));
  EXPECT_EQ(window.state, app.firstState());
  EXPECT_EQ(app.activeWindow(), &window);
  EXPECT_EQ(app.current().state(), window.state);
  EXPECT_EQ(app.current().count(), 1);

  // Headless: invisible, click-through, never made key, no shortcut.
  EXPECT_EQ(window.panel().window().alpha(), 0.0);
  EXPECT_EQ(window.panel().window().clickThrough(), platform::ClickThrough::yes);
  EXPECT_FALSE(window.panel().isKey());
  EXPECT_TRUE(harness.system.registeredHotKeys().empty());

  // The arrangement goes with the state's first debounced save.
  harness.loop.advance(app::StateKeeper::saveDelay);
  EXPECT_TRUE(harness.defaults().dataValue("sidebarWindows").has_value());
  EXPECT_TRUE(fs::exists(harness.data() / "bridge.sock"));
  EXPECT_TRUE(fs::exists(harness.data() / "dev.key"));
}

TEST(AppLaunchTest, AVisibleLaunchRegistersThePauseShortcutAndBringsThePanelForward) {
  AppHarness harness({.headless = false});
  // A finished onboarding: a first run's welcome window would take the keyboard.
  harness.defaults().set("onboarding.done", true);
  app::AppDelegate& app = harness.launch();

  // The pause key first; the panel has the keyboard, so the sidebar's own
  // shortcuts follow.
  std::vector<platform::KeyChord> registered = harness.system.registeredHotKeys();
  ASSERT_FALSE(registered.empty());
  EXPECT_EQ(registered.front(), app::AppDelegate::pauseChord());
  // The pause key and 37 shortcuts of the sidebar.
  EXPECT_EQ(registered.size(), 38u);
  const auto& panel = app.windows().front()->panel();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(panel.isKey());
  // The panel is visible from the start but fades in; full opacity is reached once the fade has
  // run, with a small margin.
  harness.loop.advance(app::PanelVisibility::fadeInDuration + 0.05);
  EXPECT_EQ(panel.window().alpha(), 1.0);
}

TEST(AppLaunchTest, ALaunchWhilePausedNeitherShowsNorFocusesThePanelAndStartsItsWindowsPaused) {
  // Not headless: a headless panel is never made key, so the focus check below would pass without
  // the pause having any part in it.
  AppHarness harness({.headless = false});
  harness.defaults().set("paused", true);
  app::AppDelegate& app = harness.launch();

  EXPECT_TRUE(app.paused());
  EXPECT_TRUE(app.safari().paused);
  const auto& window = *app.windows().front();
  EXPECT_TRUE(window.visibility.paused);
  EXPECT_FALSE(window.panel().isVisible());
  EXPECT_FALSE(window.panel().isKey());
}

TEST(AppLaunchTest, ASecondLaunchRestoresTheSavedState) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}}, {"T1", "T2"}));
  app::AppDelegate& app = harness.launch();

  EXPECT_FALSE(keeperOf(app).firstRun());
  // A first run would have left a single Space called "Home".
  ASSERT_EQ(app.firstState()->layout().spaces.size(), 2u);
  EXPECT_EQ(app.firstState()->layout().spaces[1].title, "Play");
}

TEST(AppLaunchTest, AnUnreadableStoreIsCopiedAsideAndTheApplicationStartsEmpty) {
  AppHarness harness;
  // The state file and its backup are both unreadable, so the start has nothing to fall back on.
  // With a readable backup this would be another case.
  fs::create_directories(harness.data() / "Backups");
  std::ofstream(harness.data() / "state.bin") << "this is not a sealed state";
  std::ofstream(harness.data() / "Backups" / "state-2026-02-27.bin") << "nor is this";
  LogLines log;
  app::AppDelegate& app = harness.launch();

  // One message for the whole failed load, although two files couldn't be read.
  EXPECT_EQ(log.count("Sidebar: couldn't read the saved Spaces: "), 1);
  EXPECT_TRUE(keeperOf(app).firstRun());
  auto folders = quarantineFolders(harness.data());
  ASSERT_EQ(folders.size(), 1u);
  // The folder is named after the start time in Unix seconds, cut to a whole number.
  EXPECT_EQ(folders[0].filename(), "Unreadable-" + std::to_string(static_cast<long long>(AppHarness::start().unix())));
  EXPECT_EQ(testsupport::contentOf(folders[0] / "state.bin"), "this is not a sealed state");
  EXPECT_EQ(testsupport::contentOf(folders[0] / "Backups" / "state-2026-02-27.bin"), "nor is this");
  // The empty state took the state file's place, and it reads.
  auto saved = harness.saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->layout.spaces.size(), 1u);
}

TEST(AppLaunchTest, AQuarantineWithoutBackupsHoldsTheStateFileAlone) {
  AppHarness harness;
  // There is no Backups folder beside it, and the quarantine must not gain an empty one.
  std::ofstream(harness.data() / "state.bin") << "garbage";
  harness.launch();

  auto folders = quarantineFolders(harness.data());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders[0] / "state.bin"));
  EXPECT_FALSE(fs::exists(folders[0] / "Backups"));
}

TEST(AppLaunchTest, AStateFileThatCannotBeCopiedIsMovedAsideBeforeTheEmptyStateIsSaved) {
  AppHarness harness;
  // A pipe where the state should be: neither readable as a state nor
  // copyable, but it can be moved.
  ASSERT_EQ(::mkfifo((harness.data() / "state.bin").c_str(), 0600), 0);
  app::AppDelegate& app = harness.launch();

  auto folders = quarantineFolders(harness.data());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::is_fifo(folders[0] / "state.bin"));
  EXPECT_TRUE(keeperOf(app).firstRun());
  // The move has freed the name: a regular file with the empty state now stands where the pipe
  // was.
  EXPECT_TRUE(fs::is_regular_file(harness.data() / "state.bin"));
}

// A saved state whose rules are one to repair from the Arc files, one for
// the most recent Space (which looks the same) and one naming its Space,
// beside Arc files whose routing has a rule for the first one's host.
sidebar::SavedState stateWithRulesToRepair(const AppHarness& harness) {
  auto state = stateWithSpaces({{"Work", "Default"}});
  state.layout.rules = {
      sidebar::RoutingRule{.hosts = {"github.com"}, .toSpace = true},
      sidebar::RoutingRule{.hosts = {"news.example"}, .toSpace = true},  // "Most Recent Space", from the settings
      sidebar::RoutingRule{.hosts = {"mail.example"}, .toSpace = true, .spaceID = "SPACE-1"},
  };
  // Saved here, so callers have to use this function before they launch. The returned copy lets
  // them compare rules with what they were at the start.
  harness.writeSaved(state);
  std::ofstream(harness.arc() / "StorableSidebar.json") << R"({"sidebar":{"containers":[]}})";
  // The host is spelled "GitHub.com" here and "github.com" in the saved rule, so the repair has to
  // match without regard to case.
  std::ofstream(harness.arc() / "StorableLinkRouting.json")
      << R"({"rules":[{"sourceComponents":[{"componentType":{"urlMatch":{"host":"GitHub.com"}}}],)"
         R"("destination":{"space":{"_0":{"space":{"_0":"ARC-SPACE"}}}}}]})";
  return state;
}

TEST(AppLaunchTest, RuleRepairGivesSpacelessRulesTheSpaceOfTheMatchingArcRuleAndKeepsTheOthers) {
  AppHarness harness;
  const sidebar::SavedState state = stateWithRulesToRepair(harness);
  app::AppDelegate& app = harness.launch();

  const auto& rules = app.firstState()->layout().rules;
  // The files are read on another thread and the result is handed to the loop, so the wait has to
  // keep running the loop. The reference sees the repair because it points into the live layout.
  ASSERT_TRUE(testsupport::waitUntil([&] { return rules[0].spaceID.has_value(); }, [&] { harness.loop.runPending(); }));
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].spaceID, "ARC-SPACE");
  // No Arc rule matches this host, so the missing Space stays missing and keeps its meaning of the
  // most recent one.
  EXPECT_EQ(rules[1], state.layout.rules[1]);
  EXPECT_EQ(rules[2], state.layout.rules[2]);
  // The repair reaches the disk with the next save, not at once.
  EXPECT_EQ(harness.saved()->layout.rules[0].spaceID, std::nullopt);
}

TEST(AppLaunchTest, WithASpacelessRuleTheBridgeAnswersBeforeTheArcFilesAreRead) {
  // The Arc files are read by a reader held back until the test lets it go;
  // what it saw is shared with its thread, which may outlive a failed test.
  struct Reader {
    std::promise<void> release;
    // Taken from the promise above it, which must therefore be declared first. A shared future can
    // be waited on from the reader's thread while the test keeps the promise.
    std::shared_future<void> released = release.get_future().share();
    // The reader is built on the test's thread, which also runs the loop; comparing with this id
    // later tells whether the files are read there.
    std::thread::id loopThread = std::this_thread::get_id();
    // This flag and the next are written by the reading thread and polled by the test, hence
    // atomic.
    std::atomic<bool> onLoop{false};
    std::atomic<bool> done{false};
  };
  auto reader = std::make_shared<Reader>();
  AppHarness harness(AppHarness::Options{.readArcRules = [reader](const fs::path& folder) {
    if (std::this_thread::get_id() == reader->loopThread) {
      reader->onLoop = true;  // held back here, the start would never end
    } else {
      reader->released.wait();
    }
    // The real reading, done after the wait, so the test sees the true result, merely late.
    auto rules = app::StateKeeper::arcRules(folder);
    // Set after the reading, so that false proves the files have not been read to the end.
    reader->done = true;
    return rules;
  }});
  stateWithRulesToRepair(harness);
  app::AppDelegate& app = harness.launch();
  EXPECT_FALSE(reader->onLoop) << "the Arc files were read on the main thread";

  // A real socket connection stands in for the browser's host process.
  testsupport::Peer host((harness.data() / "bridge.sock").string());
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(host.send(R"({"type":"hello","browser":"Chrome","profile":"0f8fad5b-d9cb-469f-a165-70867728950e"})"));
  // Application and peer share this thread. A blocking receive would stop the loop that has to
  // answer, so the socket is polled with no timeout between turns of the loop, and read once
  // something has arrived.
  ASSERT_TRUE(testsupport::waitUntil(
      [&] {
        pollfd entry{host.fd(), POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
      },
      [&] { harness.loop.runPending(); }));
  EXPECT_NE(host.receive().value_or("").find(R"("type":"ping")"), std::string::npos);
  // The answer came while the reader was still held back, so the bridge didn't wait for the rules.
  EXPECT_FALSE(reader->done);
  EXPECT_EQ(app.firstState()->layout().rules[0].spaceID, std::nullopt);

  // Lets the reading thread go on; the loop must run again for the rule to be repaired.
  reader->release.set_value();
  EXPECT_TRUE(testsupport::waitUntil([&] { return app.firstState()->layout().rules[0].spaceID == "ARC-SPACE"; },
                                     [&] { harness.loop.runPending(); }));
}

TEST(AppLaunchTest, ABurstIsSavedHalfASecondAfterItsLastChangeAndAStreamTwoSecondsAfterItsFirst) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  harness.loop.advance(5);  // the launch's own save is done
  // The comparison starts from the bytes after the launch's own save, which would otherwise be
  // counted as the first one.
  std::string before = harness.stateBytes();
  auto& state = *app.firstState();

  int saves = 0;
  std::string last = before;
  // Counts a save when the file's bytes have changed since the last look, so two saves within one
  // step would count as one. The 0.3 s steps of the bursts are shorter than the 0.5 s delay.
  auto tick = [&](double seconds) {
    harness.loop.advance(seconds);
    if (std::string now = harness.stateBytes(); now != last) {
      ++saves;
      last = now;
    }
  };
  auto change = [&](int i) {
    state.data().editLayout([&](sidebar::ArcLayout& layout) { layout.spaces[0].title = "Title " + std::to_string(i); });
  };

  // Five changes 0.3 s apart: one save, 0.5 s after the fifth.
  for (int i = 0; i < 5; ++i) {
    change(i);
    // The changes fall at 0, 0.3, 0.6, 0.9 and 1.2 s. The last step stops at 1.699 s, a
    // millisecond before the save is due at 1.7 s, and still short of the two-second limit.
    tick(i < 4 ? 0.3 : 0.499);
  }
  EXPECT_EQ(saves, 0);
  tick(0.001);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(harness.saved()->layout.spaces[0].title, "Title 4");

  // Ten changes 0.3 s apart never leave 0.5 s of quiet: saved 2 s after the
  // first, then 0.5 s after the last.
  saves = 0;
  for (int i = 0; i < 10; ++i) {
    change(10 + i);
    tick(0.3);
    // Change 6 is made at 1.8 s and its step runs to 2.1 s, past the limit at 2.0 s. The save
    // therefore holds "Title 16".
    if (i == 6) {
      EXPECT_EQ(saves, 1) << "2 s after the first change";
      EXPECT_EQ(harness.saved()->layout.spaces[0].title, "Title 16");
    }
  }
  // Change 7 at 2.1 s starts a new count. The last change comes at 2.7 s and the loop ends at 3.0
  // s, before the save due at 3.2 s.
  EXPECT_EQ(saves, 1);
  tick(5);
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(harness.saved()->layout.spaces[0].title, "Title 19");
}

TEST(AppLaunchTest, QuittingWithASavePendingSavesOnceAtOnce) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  app.firstState()->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[0].title = "Renamed"; });
  // Less than the 0.5 s delay, so the rename is still waiting to be saved when the application
  // quits.
  harness.loop.advance(0.2);

  harness.quit();
  std::string afterQuit = harness.stateBytes();
  EXPECT_EQ(harness.saved()->layout.spaces[0].title, "Renamed");
  EXPECT_FALSE(fs::exists(harness.data() / "bridge.sock"));
  // Goes past the time at which the pending save was due; unchanged bytes show that quitting
  // cancelled it.
  harness.loop.advance(2);
  EXPECT_EQ(harness.stateBytes(), afterQuit);
}

TEST(AppLaunchTest, QuittingSavesTheSelectionOfTheActiveWindow) {
  AppHarness harness;
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}}, {"T1", "T2"}));
  app::AppDelegate& app = harness.launch();
  app.newSidebarWindow();
  ASSERT_EQ(app.windows().size(), 2u);
  auto& second = *app.windows()[1];
  EXPECT_EQ(app.activeWindow(), &second);
  second.state->selectSpaceAt(1);
  // Done last and in the inactive window, so saving the latest selection instead of the active
  // window's would give T1 and fail below.
  app.windows()[0]->state->setSelectedTab("T1");

  harness.quit();
  auto saved = harness.saved();
  EXPECT_EQ(saved->spaceIndex, 1);
  EXPECT_EQ(saved->selectedTab, std::nullopt);
}

TEST(AppLaunchTest, QuittingInTestModeLogsTheRequest) {
  AppHarness harness;
  harness.launch();
  // Starts listening after the launch, which leaves the lines of the quitting.
  LogLines log;
  harness.quit();
  EXPECT_EQ(log.count("Sidebar test: QUIT requested"), 1);
}

TEST(AppLaunchTest, AFailingSaveIsLoggedOnceAndTheNextChangeTriesAgain) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  // The key file replaced by a folder: the key cannot be read, so no save works.
  fs::remove(harness.data() / "dev.key");
  fs::create_directory(harness.data() / "dev.key");
  LogLines log;
  app.firstState()->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[0].title = "A"; });
  // Exactly the save delay, so each change leads to its own attempt.
  harness.loop.advance(0.5);
  EXPECT_EQ(log.count("Sidebar: save failed: "), 1);
  app.firstState()->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[0].title = "B"; });
  harness.loop.advance(0.5);
  EXPECT_EQ(log.count("Sidebar: save failed: "), 1) << "the same failure again is not logged again";
  // With the folder out of the way the next save can succeed, though the old key file isn't put
  // back.
  fs::remove(harness.data() / "dev.key");
  app.firstState()->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[0].title = "C"; });
  harness.loop.advance(0.5);
  // Writing is finished off the loop: first wait for it, then let the loop take in the result,
  // which is when the recovery is logged.
  keeperOf(app).waitForWrites();
  harness.loop.runPending();
  EXPECT_EQ(log.count("Sidebar: saving works again"), 1);
}

TEST(AppLaunchTest, AMissingDataFolderIsMadeOwnerOnly) {
  AppHarness harness;
  // Removes the folder the harness had made, so the launch must create it itself.
  fs::remove_all(harness.data());
  harness.launch();
  EXPECT_TRUE(fs::exists(harness.data() / "state.bin"));
  EXPECT_EQ(testsupport::modeOf(harness.data()), 0700u);
}

TEST(AppLaunchTest, ClosingEveryWindowLeavesTheApplicationRunning) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  // Null names no particular window, and the one there is gets closed. It stays in windows()
  // marked as closed instead of being removed, and the application doesn't begin to quit.
  app.closeSidebarWindow(nullptr);
  EXPECT_FALSE(quitting(app));
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_TRUE(app.windows()[0]->visibility.closed);
}

}  // namespace

namespace {

using testsupport::AppHarness;

TEST(AppStartTest, OutsideTestModeTheManifestGoesToTheBrowsersThatWereRunHere) {
  AppHarness harness({.testMode = false, .executable = std::filesystem::path()});
  // The installed layout: the host beside the application.
  harness.options.executable = harness.root / "bin" / "Quorvel";
  std::filesystem::create_directories(harness.root / "bin");
  std::ofstream(harness.root / "bin" / "tavelin") << "#!/bin/sh\n";
  // A file written through a stream has no execute permission, so the host gets it here.
  std::filesystem::permissions(harness.root / "bin" / "tavelin", std::filesystem::perms::owner_all);
  // The browser's configuration folder is the sign that it was run here; none is made for
  // Chromium.
  std::filesystem::create_directories(harness.config() / "google-chrome");
  LogLines log;
  app::AppDelegate& app = harness.launch();

  EXPECT_FALSE(app.testing());
  std::string manifest =
      testsupport::contentOf(harness.config() / "google-chrome" / "NativeMessagingHosts" / "dev.drennick.bridge.json");
  // The manifest has to give the host's full path, as that is what the browser starts.
  EXPECT_NE(manifest.find((harness.root / "bin" / "tavelin").string()), std::string::npos) << manifest;
  // Registering must not create a folder for a browser that was never run.
  EXPECT_FALSE(std::filesystem::exists(harness.config() / "chromium"));
  EXPECT_EQ(log.count("Sidebar: couldn't register"), 0);
  // The key went to the key store, not to a file.
  EXPECT_FALSE(std::filesystem::exists(harness.data() / "dev.key"));
  // Outside test mode the sealing key is this one secret.
  EXPECT_EQ(harness.secrets->secrets.size(), 1u);
  EXPECT_TRUE(harness.saved());
}

TEST(AppStartTest, WithoutTheHostBesideItOrInTestModeNoManifestIsWritten) {
  // Each pass leaves out one condition: first the host is there but test mode is on, then test
  // mode is off but no host is set up. The Chrome folder exists in both, so it can't be the
  // reason.
  for (bool testMode : {true, false}) {
    AppHarness harness({.testMode = testMode});
    if (testMode) {
      harness.options.executable = harness.root / "bin" / "Quorvel";
      std::filesystem::create_directories(harness.root / "bin");
      std::ofstream(harness.root / "bin" / "tavelin") << "#!/bin/sh\n";
      std::filesystem::permissions(harness.root / "bin" / "tavelin", std::filesystem::perms::owner_all);
    }
    std::filesystem::create_directories(harness.config() / "google-chrome");
    LogLines log;
    harness.launch();
    EXPECT_FALSE(std::filesystem::exists(harness.config() / "google-chrome" / "NativeMessagingHosts")) << testMode;
    EXPECT_EQ(log.count("Sidebar: couldn't register"), 0);
  }
}

TEST(AppStartTest, TheEarlierBuildsPreferencesAreCopiedOnceOutsideTestModeOnly) {
  for (bool testMode : {true, false}) {
    AppHarness harness({.testMode = testMode});
    {
      // The braces end this object's life before the launch, which then finds the old preferences
      // by itself.
      base::Defaults old("dev.drennick.dev", harness.config());
      old.set("archiveAfterHours", 12);
    }
    harness.launch();
    // The value is spelled out as an optional so that both branches of the conditional have a
    // common type with nullopt.
    EXPECT_EQ(harness.defaults().intValue("archiveAfterHours"), testMode ? std::nullopt : std::optional<std::int64_t>(12))
        << testMode;
  }
}

TEST(AppStartTest, AnExistingDataFolderIsMadeOwnerOnlyBeforeTheBridgeStarts) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Work", "Default"}}));
  // Opens the folder to other accounts for reading, so that the mode checked below must come from
  // the launch.
  std::filesystem::permissions(harness.data(), std::filesystem::perms(0755));
  harness.launch();
  // Reaching a socket needs search permission on its folder, so the folder's mode also decides
  // which accounts can connect to bridge.sock.
  EXPECT_EQ(testsupport::modeOf(harness.data()), 0700u);
  EXPECT_TRUE(std::filesystem::exists(harness.data() / "bridge.sock"));
}

}  // namespace
