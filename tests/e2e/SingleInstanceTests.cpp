// Two starts of the application on one data folder: the second asks the
// first to reopen, says so in one line and ends with status 0, leaving the
// socket and the saved state to the first, which carries out the reopening
// and goes on answering hosts.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "AppRun.hpp"

namespace {

using e2e::AppRun;
using nlohmann::json;
using testsupport::Peer;
using namespace std::chrono_literals;

constexpr const char* tabId = "0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E5F";
constexpr const char* identity = "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d";

std::string hello(const std::string& profile) {
  return json{{"type", "hello"}, {"browser", "Chromium"}, {"version", "120.0"}, {"profile", profile}}.dump();
}

// Whether the test-session log in `data` holds the first frame with rows:
// the sidebar is on screen.
bool firstFrameShown(const std::filesystem::path& data) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data, error)) {
    if (!entry.path().filename().string().starts_with("test-session-")) continue;
    std::ifstream log(entry.path());
    std::string line;
    while (std::getline(log, line)) {
      const std::size_t at = line.find(" first-frame ");
      if (at != std::string::npos && line.find(" rows=0", at) == std::string::npos) return true;
    }
  }
  return false;
}

// Polls `holds` until it is true or `timeout` has passed.
template <class Condition>
bool eventually(Condition holds, std::chrono::milliseconds timeout = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::size_t lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(SingleInstanceTest, ASecondStartOnTheSameDataFolderHandsOverToTheFirstAndEnds) {
  if (!std::filesystem::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
  AppRun app;
  app.save(e2e::homeWithTab(tabId, "Saved title", "https://example.org/first"));
  app.start();
  ASSERT_TRUE(app.listening()) << app.logText();
  const std::string stateBefore = testsupport::contentOf(app.data() / "state.bin");
  struct stat socketBefore {};
  ASSERT_EQ(::lstat(app.socket().c_str(), &socketBefore), 0);

  const std::filesystem::path secondLog = app.data().parent_path() / "second.log";
  auto second = app.startAnother(secondLog);
  std::optional<int> status = second->waitForExit(30s);
  ASSERT_TRUE(status) << "the second start did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  std::string said = testsupport::contentOf(secondLog);
  EXPECT_EQ(lines(said), 1u) << said;
  EXPECT_NE(said.find("already running"), std::string::npos) << said;
  // The first one heard it before the second ended.
  EXPECT_NE(app.logText().find("a second start asked to show the sidebar"), std::string::npos) << app.logText();

  // The socket is the first's own, and the state as it was.
  struct stat socketAfter {};
  ASSERT_EQ(::lstat(app.socket().c_str(), &socketAfter), 0);
  EXPECT_EQ(socketAfter.st_ino, socketBefore.st_ino);
  EXPECT_EQ(testsupport::contentOf(app.data() / "state.bin"), stateBefore);

  Peer host(app.socket().string());
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(host.send(hello(identity)));
  EXPECT_TRUE(e2e::commandOfType(host, "resume")) << app.logText();
  EXPECT_TRUE(app.running());
}

// Starting the application twice in quick succession from the desktop's
// menu: whenever the second start comes, while the first is still starting
// or once it is up, one of them runs and shows its sidebar and the other
// hands over to it and ends with 0. Which one takes the lock when both start
// at once is the kernel's choice.
TEST(SingleInstanceTest, ASecondStartAtAnyMomentOfTheFirstsLaunchHandsOver) {
  if (!std::filesystem::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
  const std::vector<std::optional<std::chrono::milliseconds>> moments = {0ms, 10ms, 50ms, 100ms, 300ms, std::nullopt};
  for (const auto& after : moments) {
    SCOPED_TRACE(after ? std::to_string(after->count()) + " ms after the first" : std::string("once the first is up"));
    AppRun app;
    app.save(e2e::homeWithTab(tabId, "Saved title", "https://example.org/first"));
    std::filesystem::create_directories(app.config() / "Drennick");
    std::ofstream(app.config() / "Drennick" / "dev.drennick.quorvel.json")
        << R"({"recordTestSession": true, "onboarding.done": true})";
    app.start();
    if (after) {
      // The moment of the second start is the case itself.
      std::this_thread::sleep_for(*after);
    } else {
      ASSERT_TRUE(app.listening()) << app.logText();
    }
    const std::filesystem::path secondLog = app.data().parent_path() / "second.log";
    auto second = app.startAnother(secondLog);

    ASSERT_TRUE(eventually([&] { return !app.running() || !second->running(); }))
        << "neither start ended\n" << app.logText() << testsupport::contentOf(secondLog);
    const bool secondEnded = !second->running();
    testsupport::AppProcess& ended = secondEnded ? *second : app.process();
    testsupport::AppProcess& kept = secondEnded ? app.process() : *second;
    const std::string endedLog = secondEnded ? testsupport::contentOf(secondLog) : app.logText();
    std::optional<int> status = ended.waitForExit(1s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << endedLog;
    EXPECT_EQ(WEXITSTATUS(*status), 0) << endedLog;
    EXPECT_NE(endedLog.find("already running"), std::string::npos) << endedLog;

    const auto keptLog = [&] { return secondEnded ? app.logText() : testsupport::contentOf(secondLog); };
    EXPECT_TRUE(kept.running()) << keptLog();
    EXPECT_NE(keptLog().find("a second start asked to show the sidebar"), std::string::npos) << keptLog();
    EXPECT_TRUE(eventually([&] { return firstFrameShown(app.data()); })) << keptLog();
    EXPECT_TRUE(kept.running()) << keptLog();
  }
}

TEST(SingleInstanceTest, AStartAfterTheFirstWasKilledProceeds) {
  if (!std::filesystem::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
  AppRun app;
  app.save(e2e::homeWithTab(tabId, "Saved title", "https://example.org/first"));
  app.start();
  ASSERT_TRUE(app.listening()) << app.logText();
  app.process().signal(SIGKILL);
  ASSERT_TRUE(app.process().waitForExit(30s));

  app.start();
  ASSERT_TRUE(app.listening()) << app.logText();
  Peer host(app.socket().string());
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(host.send(hello(identity)));
  EXPECT_TRUE(e2e::commandOfType(host, "resume")) << app.logText();
}

}  // namespace
