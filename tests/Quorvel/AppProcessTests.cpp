// The built application as a process of its own: started headless in test
// mode on temporary folders, it writes its files, listens on bridge.sock,
// and ends cleanly on SIGTERM or SIGINT, saving and removing the socket.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Base/Defaults.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/TempFolder.hpp"

// Starts the built program as a child process on temporary folders and judges it from outside, by
// its files, its socket and its wait status. Each test starts a process through the fixture, polls
// until the socket accepts a connection, sends a signal and then waits for the exit. The fixture's
// paths are shared by the child's environment and the checks, so a second run in one test finds
// what the first left. Both waits poll and give up after the same time limit.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path application = fs::path(QUORVEL_BINARY_DIR) / "bin" / "Quorvel";
constexpr auto patience = 20s;

// Whether something accepts connections on the socket at `path`.
bool accepts(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and the copy stops one byte short, so the path stays null-terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The application started with our environment plus `variables`; standard
// error goes to `log`. Ended by its process id when the test leaves early.
class AppProcess {
 public:
  AppProcess(const std::vector<std::pair<std::string, std::string>>& variables, const fs::path& log) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text(*entry);
      bool replaced = false;
      // An inherited entry whose name is in `variables` is dropped, so the child never gets two.
      // With HOME given, "HOME=/home/x" is skipped and only the temporary one is appended below.
      // The "=" keeps HOME from also matching "HOMEPAGE=...".
      for (const auto& [name, value] : variables) replaced = replaced || text.starts_with(name + "=");
      if (!replaced && !text.starts_with("DISPLAY=") && !text.starts_with("SIDEBAR_")) entries.push_back(text);
    }
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only once `entries` is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = application.string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn returns an error number and may leave the pid unspecified, so a failure is
    // stored as -1, which the other methods read as "no process".
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~AppProcess() {
    // Skips a child that never started or was already reaped. The guard matters because kill with
    // -1 would signal every process we may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  bool started() const { return pid_ > 0; }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG makes this a poll: 0 means the child still runs. Otherwise it has been reaped, so
    // its status is kept and the pid forgotten, as the system may reuse that number.
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    status_ = status;
    pid_ = -1;
    return false;
  }
  void signal(int number) { ::kill(pid_, number); }

  // Waits (bounded) for the process to end; its wait status, or nothing when
  // it did not end in time.
  std::optional<int> waitForExit() {
    auto deadline = std::chrono::steady_clock::now() + patience;
    // A child reaped by an earlier poll ends the loop at once, and the stored status is returned.
    while (running()) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
};

class AppProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(application)) GTEST_SKIP() << "the application is not built: " << application;
    // Only the configuration folder is made here. The data folder is left to the application, so
    // the test's mode check sees what the application set.
    fs::create_directories(config);
  }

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
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      // Checked before the socket, so a child that failed to start or died early ends the wait at
      // once instead of using up the 20 seconds.
      if (!process.running()) return false;
      if (accepts(data / "bridge.sock")) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Declared first because the paths below are built from it.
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
  sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
  EXPECT_EQ(store.backupFiles().value().size(), 1u);
  auto loaded = store.load();
  ASSERT_TRUE(loaded.ok() && loaded.value()) << (loaded.ok() ? "no state" : loaded.message());
  EXPECT_EQ(loaded.value()->layout.spaces.at(0).title, "Home");
  base::Defaults preferences("dev.drennick.quorvel", config);
  EXPECT_TRUE(preferences.dataValue("sidebarWindows").has_value());

  process->signal(SIGTERM);
  std::optional<int> status = process->waitForExit();
  ASSERT_TRUE(status) << "still running after SIGTERM";
  // The raw wait status also tells how the process ended: dying of an unhandled SIGTERM fails
  // WIFEXITED, even though the process is gone.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_FALSE(fs::exists(data / "bridge.sock"));
  std::string errors = testsupport::contentOf(log);
  EXPECT_NE(errors.find("Sidebar test: QUIT requested"), std::string::npos) << errors;
  // No Chrome manifest in test mode.
  EXPECT_FALSE(fs::exists(config / "google-chrome"));
}

TEST_F(AppProcessTest, ASecondRunKeepsTheStateAndSigintEndsItTheSameWay) {
  {
    auto first = start();
    ASSERT_TRUE(listening(*first)) << testsupport::contentOf(log);
    first->signal(SIGTERM);
    // The first run must be gone before the second starts on the same data folder.
    ASSERT_TRUE(first->waitForExit());
  }
  sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
  // Noted before the second run, so the comparison below shows whether the same Space survived it.
  std::string firstSpace = store.load().value()->layout.spaces.at(0).id;

  auto second = start();
  ASSERT_TRUE(listening(*second)) << testsupport::contentOf(log);
  second->signal(SIGINT);
  std::optional<int> status = second->waitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(store.load().value()->layout.spaces.at(0).id, firstSpace);
  EXPECT_FALSE(fs::exists(data / "bridge.sock"));
  EXPECT_TRUE(std::ranges::none_of(fs::directory_iterator(data), [](const fs::directory_entry& entry) {
    return entry.path().filename().string().starts_with("Unreadable-");
  }));
}

}  // namespace
