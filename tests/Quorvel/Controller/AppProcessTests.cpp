// The built application as a process of its own: started headless in test
// mode on temporary folders, it writes its files, listens on bridge.sock,
// and ends cleanly on SIGTERM or SIGINT, saving and removing the socket.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "Base/Defaults.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::AppProcess;

// Runs the built application as a child process and judges it from outside, by its files, its
// socket, its log and its exit status. A test starts it, waits until the socket accepts
// connections, and only then reads files or sends a signal. After the exit it opens the saved
// state with the application's own key file. Folders and settings all lie under one temporary root
// that the fixture owns, so two runs within a test share their data while separate tests do not.
const fs::path application = testsupport::builtApplication();
// The upper limit for each wait; a quick run does not use it up.
constexpr auto patience = 20s;

class AppProcessTest : public ::testing::Test {
 protected:
  // Skips the test when there is no binary to run. Only the config folder is made here; the data
  // folder is left to the application, whose choice of mode is checked later.
  void SetUp() override {
    if (!fs::exists(application)) GTEST_SKIP() << "the application is not built: " << application;
    fs::create_directories(config);
  }

  // Points every folder the process is given, HOME included, below the temporary root.
  std::unique_ptr<AppProcess> start() {
    auto process = std::make_unique<AppProcess>(
        std::vector<std::pair<std::string, std::string>>{
            {"SIDEBAR_DATA_DIR", data.string()},
            {"SIDEBAR_HEADLESS", "1"},
            {"SIDEBAR_CHROME_DIR", (root / "chrome").string()},
            {"SIDEBAR_IMPORT_DIR", (root / "arc").string()},
            {"XDG_CONFIG_HOME", config.string()},
            {"HOME", root.path().string()},
        },
        log);
    return process;
  }

  // Waits (bounded) until the application listens on its socket.
  bool listening(AppProcess& process) {
    // Uses the steady clock, so a change of the system time cannot stretch or cut the wait. It
    // gives up early when the process has ended, since the socket could no longer appear.
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!process.running()) return false;
      if (testsupport::acceptsConnections(data / "bridge.sock")) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Must stay the first of these members: the paths after it are built from it in order of
  // declaration.
  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
};

TEST_F(AppProcessTest, AHeadlessRunWritesItsFilesAndEndsCleanlyOnSigterm) {
  auto process = start();
  ASSERT_TRUE(process->started());
  ASSERT_TRUE(listening(*process)) << testsupport::contentOf(log);

  EXPECT_EQ(testsupport::modeOf(data), 0700u);
  EXPECT_EQ(testsupport::modeOf(data / "state.bin"), 0600u);
  EXPECT_EQ(testsupport::modeOf(data / "dev.key"), 0600u);
  EXPECT_EQ(testsupport::modeOf(data / "bridge.sock") & 0777, 0600u);
  // Reads with the key file the process wrote, so a successful load shows that key and state
  // belong together.
  sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
  EXPECT_EQ(store.backupFiles().value().size(), 1u);
  auto loaded = store.load();
  ASSERT_TRUE(loaded.ok() && loaded.value()) << (loaded.ok() ? "no state" : loaded.message());
  EXPECT_EQ(loaded.value()->layout.spaces.at(0).title, "Home");

  process->signal(SIGTERM);
  std::optional<int> status = process->waitForExit(patience);
  ASSERT_TRUE(status) << "still running after SIGTERM";
  // A process killed by the signal itself has no normal exit and fails here, so the application
  // must handle SIGTERM and return 0.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  // The arrangement goes with the debounced save, and at the latest with the
  // quit.
  base::Defaults preferences("dev.drennick.quorvel", config);
  EXPECT_TRUE(preferences.dataValue("sidebarWindows").has_value());
  EXPECT_FALSE(fs::exists(data / "bridge.sock"));
  // Read after the exit, when the process can add no more lines.
  std::string errors = testsupport::contentOf(log);
  EXPECT_NE(errors.find("Sidebar test: QUIT requested"), std::string::npos) << errors;
  // No Chrome manifest in test mode.
  EXPECT_FALSE(fs::exists(config / "google-chrome"));
}

TEST_F(AppProcessTest, ASecondRunKeepsTheStateAndSigintEndsItTheSameWay) {
  {
    // The first run must be over before the state is read and the second starts on the same
    // folder.
    auto first = start();
    ASSERT_TRUE(listening(*first)) << testsupport::contentOf(log);
    first->signal(SIGTERM);
    ASSERT_TRUE(first->waitForExit(patience));
  }
  sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
  std::string firstSpace = store.load().value()->layout.spaces.at(0).id;

  auto second = start();
  ASSERT_TRUE(listening(*second)) << testsupport::contentOf(log);
  second->signal(SIGINT);
  std::optional<int> status = second->waitForExit(patience);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  // Compares ids, not titles: a state made afresh would also begin with a Space called "Home", as
  // the first test shows.
  EXPECT_EQ(store.load().value()->layout.spaces.at(0).id, firstSpace);
  EXPECT_FALSE(fs::exists(data / "bridge.sock"));
  // Looks at the names directly in the data folder and does not enter subfolders.
  EXPECT_TRUE(std::ranges::none_of(fs::directory_iterator(data), [](const fs::directory_entry& entry) {
    return entry.path().filename().string().starts_with("Unreadable-");
  }));
}

}  // namespace
