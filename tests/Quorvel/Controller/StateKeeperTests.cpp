// Keeping the state on disk: a key that cannot be read, a damaged state file,
// obstacles in the data folder, leftovers of an interrupted save, and the
// save schedule under a steady stream of changes. Virtual time throughout;
// the writer's thread is waited for, never slept on.

#include "Quorvel/Controller/StateKeeper.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Base/Log.hpp"
#include "Base/TestPipe.hpp"
#include "Quorvel/AppSupport.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::contentOf;
using testsupport::LogLines;
using testsupport::stateWithSpaces;

// 1 March 2026, 12:00:00 UTC.
const base::Date start = base::Date::fromUnix(1772366400);

sidebar::SymmetricKey keyFilledWith(unsigned char byte) {
  sidebar::SymmetricKey key;
  key.bytes.fill(byte);
  return key;
}

// A key store that can be down.
class SwitchedKeys final : public sidebar::KeyProvider {
 public:
  bool down = false;
  int asked = 0;
  base::Result<sidebar::SymmetricKey> key() override {
    ++asked;
    if (down) return base::Error{"the key store does not answer"};
    return keyFilledWith(3);
  }
};

class StateKeeperTest : public ::testing::Test {
 protected:
  fs::path data() const { return folder.path() / "Drennick"; }
  sidebar::Store store() const { return sidebar::Store(data(), keys); }

  app::StateKeeper& keeper() {
    if (!keeper_) {
      keeper_ = std::make_unique<app::StateKeeper>(
          loop, data(), keys, folder.path() / "Arc", [this] { ++due; },
          [this](const std::string& title, const std::string&) { told.push_back(title); });
    }
    return *keeper_;
  }

  void writeSaved(const sidebar::SavedState& state) { ASSERT_TRUE(store().save(state, start)); }
  std::optional<sidebar::SavedState> saved() {
    keeper().waitForWrites();
    auto loaded = store().load();
    EXPECT_TRUE(loaded) << loaded.message();
    return loaded ? *loaded : std::nullopt;
  }
  // Saves the first state as the controller's due save would.
  void saveNow() {
    keeper().save(*keeper().firstState());
    keeper().waitForWrites();
    loop.runPending();
  }

  testsupport::TempFolder folder;
  base::ManualRunLoop loop{start};
  std::shared_ptr<SwitchedKeys> keys = std::make_shared<SwitchedKeys>();
  int due = 0;
  std::vector<std::string> told;
  LogLines log;
  std::unique_ptr<app::StateKeeper> keeper_;
};

TEST_F(StateKeeperTest, AKeyThatCannotBeReadLeavesTheFilesAloneAndTheStateLoadsWhenItReads) {
  writeSaved(stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}}));
  const std::string stateBytes = contentOf(data() / "state.bin");
  const std::string backupBytes = contentOf(store().backupFile(start));
  keys->down = true;

  const auto& state = keeper().firstState();

  EXPECT_FALSE(keeper().firstRun()) << "the user is not new: no welcome";
  EXPECT_FALSE(keeper().savingOn());
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(log.count("Sidebar: couldn't read the storage key"), 1);
  state->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[0].title = "Lost"; });
  keeper().save(*state);
  loop.advance(5);  // the due save and a few attempts at the key
  keeper().waitForWrites();
  EXPECT_EQ(contentOf(data() / "state.bin"), stateBytes);
  EXPECT_EQ(contentOf(store().backupFile(start)), backupBytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 2)
      << "no quarantine, no damaged copy, nothing new";

  keys->down = false;
  loop.advance(app::StateKeeper::lastKeyRetry);

  ASSERT_TRUE(keeper().savingOn());
  EXPECT_EQ(keeper().firstState().get(), state.get()) << "loaded into the state the windows share";
  ASSERT_EQ(state->layout().spaces.size(), 2u);
  EXPECT_EQ(state->layout().spaces[1].title, "Play");
  EXPECT_EQ(told.size(), 1u);
  state->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[1].title = "Kept"; });
  saveNow();
  EXPECT_EQ(saved()->layout.spaces[1].title, "Kept");
}

TEST_F(StateKeeperTest, TheKeyIsAskedAgainWithAPauseThatDoublesUpToAMinute) {
  writeSaved(stateWithSpaces({{"Work", "Default"}}));
  keys->down = true;
  keeper().firstState();
  keys->asked = 0;

  std::vector<double> askedAt;
  for (double t = 0; t < 400; t += 0.5) {
    int before = keys->asked;
    loop.advance(0.5);
    if (keys->asked != before) askedAt.push_back(t + 0.5);
  }
  // 1, 2, 4, 8, 16, 32, 60, 60, ... seconds apart.
  ASSERT_GE(askedAt.size(), 8u);
  EXPECT_EQ(askedAt[0], 1);
  EXPECT_EQ(askedAt[1], 3);
  EXPECT_EQ(askedAt[2], 7);
  EXPECT_EQ(askedAt[6] - askedAt[5], 60);
  EXPECT_EQ(askedAt[7] - askedAt[6], 60);
}

TEST_F(StateKeeperTest, ABackupThatReplacedADamagedStateFileIsLoggedAndTheDamagedFileKept) {
  writeSaved(stateWithSpaces({{"Work", "Default"}}));
  std::ofstream(data() / "state.bin") << "damaged beyond repair, but long enough";

  const auto& state = keeper().firstState();

  EXPECT_EQ(state->layout().spaces[0].title, "Work");
  EXPECT_FALSE(keeper().firstRun());
  const fs::path kept = data() / ("state.bin.damaged-" + std::to_string(static_cast<long long>(start.unix())));
  EXPECT_EQ(contentOf(kept), "damaged beyond repair, but long enough");
  EXPECT_EQ(log.count("Sidebar: passed over a saved state: cannot open " + (data() / "state.bin").string()), 1);
  EXPECT_EQ(log.count("Sidebar: loaded the saved Spaces from " + store().backupFile(start).string()), 1);
  saveNow();
  EXPECT_EQ(contentOf(kept), "damaged beyond repair, but long enough") << "never overwritten";
  EXPECT_EQ(saved()->layout.spaces[0].title, "Work");
}

TEST_F(StateKeeperTest, AtStartObstaclesAreSetAsideAndLeftoversSwept) {
  writeSaved(stateWithSpaces({{"Work", "Default"}}));
  fs::remove(data() / "state.bin");
  fs::create_directories(data() / "state.bin" / "inside");
  std::ofstream(data() / ".state.bin.Ab12Cd") << "half";
  std::ofstream(data() / "Backups" / ".state-2026-03-01.bin.Ef34Gh") << "half";

  EXPECT_EQ(keeper().firstState()->layout().spaces[0].title, "Work");
  saveNow();

  EXPECT_TRUE(fs::is_regular_file(data() / "state.bin"));
  EXPECT_TRUE(fs::is_directory(data() / ("state.bin.damaged-" + std::to_string(static_cast<long long>(start.unix()))) /
                               "inside"));
  EXPECT_FALSE(fs::exists(data() / ".state.bin.Ab12Cd"));
  EXPECT_FALSE(fs::exists(data() / "Backups" / ".state-2026-03-01.bin.Ef34Gh"));
  EXPECT_TRUE(told.empty());
}

TEST_F(StateKeeperTest, AnObstacleDuringTheSessionCostsOnlyItsFileAndIsReportedOnce) {
  writeSaved(stateWithSpaces({{"Work", "Default"}}));
  const auto& state = keeper().firstState();
  fs::remove(data() / "state.bin");
  fs::create_directories(data() / "state.bin");

  for (int i = 0; i < 3; ++i) {
    state->data().editLayout([&](sidebar::ArcLayout& layout) { layout.spaces[0].title = "Try " + std::to_string(i); });
    saveNow();
  }

  EXPECT_EQ(log.count("Sidebar: save failed: "), 1);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(saved()->layout.spaces[0].title, "Try 2") << "the day's backup was written";

  fs::remove(data() / "state.bin");
  saveNow();
  EXPECT_EQ(log.count("Sidebar: saving works again"), 1);
}

// However a live state came to nest deeper than a file can be read back, it
// is saved with its deepest tabs in the deepest folder allowed, and the user
// is told once.
TEST_F(StateKeeperTest, AStateNestedTooDeepIsSavedReadableAndTheUserToldOnce) {
  writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1"}));
  const auto& state = keeper().firstState();
  sidebar::Node inner{.id = "deep", .kind = sidebar::Node::Kind::tab, .title = "Deep"};
  for (int level = 300; level >= 1; --level) {
    sidebar::Node folder{.id = "F" + std::to_string(level), .kind = sidebar::Node::Kind::folder, .title = "F"};
    folder.children.push_back(std::move(inner));
    inner = std::move(folder);
  }
  state->data().editLayout([&](sidebar::ArcLayout& layout) { layout.spaces[0].pinned.push_back(std::move(inner)); });
  saveNow();
  state->renameSpace(0, "Home");
  saveNow();

  std::optional<sidebar::SavedState> written = saved();
  ASSERT_TRUE(written);
  EXPECT_EQ(written->layout.spaces[0].title, "Home");
  EXPECT_EQ(sidebar::tree::containersAround(written->layout.spaces[0].pinned, "deep"), sidebar::tree::maxFolderDepth);
  EXPECT_EQ(told, std::vector<std::string>{"Some tabs were saved in an outer folder"});
  EXPECT_EQ(log.count("Sidebar: saved 1 tab nested more than 64 folders"), 1);
  EXPECT_EQ(log.count("Sidebar: save failed: "), 0);
}

// A browser reporting a change every 0.2 s: the save comes 2 s after the first
// change, not never; a short burst still saves 0.5 s after its last change.
TEST_F(StateKeeperTest, AStateSavedAsItWasLoadedIsNotWrittenAgainButAChangeOrAStateFromABackupIs) {
  // As the application writes it: with its last-active times.
  sidebar::SavedState written = stateWithSpaces({{"Work", "Default"}});
  written.lastActive.emplace();
  writeSaved(written);
  const fs::path file = data() / "state.bin";
  // Every write seals with a fresh nonce: equal bytes mean no write.
  const std::string asLoaded = contentOf(file);
  const auto& state = keeper().firstState();
  // Layout writes that change nothing run the change hook all the same.
  state->setLayout(state->layout());
  saveNow();
  EXPECT_EQ(contentOf(file), asLoaded) << "the start rewrote an unchanged state";

  state->renameSpace(0, "Home");
  saveNow();
  const std::string changed = contentOf(file);
  EXPECT_NE(changed, asLoaded);
  EXPECT_EQ(saved()->layout.spaces[0].title, "Home");
  // Saved once, the same state again is not.
  saveNow();
  EXPECT_EQ(contentOf(file), changed);
  // Changed back to what was loaded, it is written.
  state->renameSpace(0, "Work");
  saveNow();
  EXPECT_EQ(saved()->layout.spaces[0].title, "Work");
}

// A save of a state that has not changed since it was read or written asks
// the key store nothing and encodes nothing (encoding 100,000 tabs to find
// them equal was the start's largest piece of work after reading them); a
// change of any part of the snapshot is written.
TEST_F(StateKeeperTest, ASaveOfAStateUnchangedSinceItWasReadOrWrittenEncodesNothing) {
  sidebar::SavedState written = stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}});
  written.lastActive.emplace();
  writeSaved(written);
  const auto& state = keeper().firstState();
  auto savedWithoutEncoding = [&] {
    const int asked = keys->asked;
    saveNow();
    return keys->asked == asked;
  };
  EXPECT_TRUE(savedWithoutEncoding()) << "the state as loaded was encoded";

  state->data().lastActive()["T"] = start;
  EXPECT_FALSE(savedWithoutEncoding());
  EXPECT_EQ(saved()->lastActive, (std::map<std::string, base::Date>{{"T", start}}));
  EXPECT_TRUE(savedWithoutEncoding()) << "the state as written was encoded";

  state->setSpaceIndex(1);
  EXPECT_FALSE(savedWithoutEncoding());
  EXPECT_EQ(saved()->spaceIndex, 1);
  state->data().setCollapsed({"F"});
  EXPECT_FALSE(savedWithoutEncoding());
  EXPECT_EQ(saved()->collapsed, std::set<std::string>{"F"});
  EXPECT_TRUE(savedWithoutEncoding());
}

TEST_F(StateKeeperTest, AStateLoadedFromABackupIsWrittenToTheStateFileAtTheFirstSave) {
  writeSaved(stateWithSpaces({{"Work", "Default"}}));
  fs::remove(data() / "state.bin");
  keeper().firstState();
  ASSERT_FALSE(fs::exists(data() / "state.bin"));
  saveNow();
  EXPECT_TRUE(fs::exists(data() / "state.bin"));
}

TEST_F(StateKeeperTest, ASteadyStreamOfChangesIsSavedTwoSecondsAfterItsFirst) {
  keeper().firstState();
  struct Case {
    const char* name;
    double every;
    int changes;
    double savedAt;  // after the first change
  };
  const Case cases[] = {
      {"a change every 0.2 s, for ever", 0.2, 100, 2.0},
      {"a burst of three within 0.6 s", 0.2, 3, 0.9},
      {"one change", 0.2, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    due = 0;
    std::optional<double> firstSave;
    double t = 0;
    int made = 0;
    while (t < 10) {
      if (made < c.changes && t >= made * c.every - 1e-9) {
        keeper().scheduleSave();
        ++made;
      }
      loop.advance(0.1);
      t += 0.1;
      if (due > 0 && !firstSave) firstSave = t;
    }
    ASSERT_TRUE(firstSave);
    EXPECT_NEAR(*firstSave, c.savedAt, 0.101);
    keeper().cancelSave();
  }
}

// Browser events pouring in: a change at every loop turn (a socket that is
// never empty), each turn a millisecond apart. The save still comes two
// seconds after the first change, and again two seconds after the next.
TEST_F(StateKeeperTest, AChangeAtEveryLoopTurnIsStillSavedTwoSecondsAfterTheFirst) {
  keeper().firstState();
  testing_support::TestPipe source;
  source.write("x");  // never read: ready on every turn
  base::Watch changes = loop.watch(source.readEnd(), base::IO::read, [&](base::IO) {
    keeper().scheduleSave();
    loop.manualClock().advance(0.001);
  });
  std::vector<double> saves;
  const double begin = loop.clock().monotonic();
  int seen = 0;
  while (loop.clock().monotonic() - begin < 4.5) {
    loop.runPending();
    if (due > seen) {
      seen = due;
      saves.push_back(loop.clock().monotonic() - begin);
    }
  }
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_NEAR(saves[0], app::StateKeeper::maxSaveDelay, 0.0025);
  EXPECT_NEAR(saves[1], 2 * app::StateKeeper::maxSaveDelay, 0.005);
}

}  // namespace
