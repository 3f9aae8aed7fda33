// The built application out of process against hosts that misbehave: one
// that floods it with events, one that never reads what it is sent, and
// events naming unusable page keys or identities, unknown types or unknown
// fields. Throughout, the application answers other hosts and keeps its
// timers, loses no saved data, and logs each kind of fault once.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "AppRun.hpp"

namespace {

using e2e::AppRun;
using nlohmann::json;
using testsupport::Peer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* tabId = "0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E5F";
constexpr const char* tabUrl = "https://example.org/first";
constexpr const char* flooder = "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d";
constexpr const char* bystander = "7a2b3c4d-5e6f-4a1b-9c2d-3e4f5a6b7c8d";
constexpr const char* latecomer = "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b";

std::string hello(const std::string& profile) {
  return json{{"type", "hello"}, {"browser", "Chromium"}, {"version", "120.0"}, {"profile", profile}}.dump();
}

// The flood's length: 10 s unless E2E_FLOOD_SECONDS asks for less; the rate
// stays 10,000 events a second.
double floodSeconds() {
  const char* given = std::getenv("E2E_FLOOD_SECONDS");
  double seconds = given ? std::atof(given) : 10;
  return seconds > 0 && seconds <= 10 ? seconds : 10;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Whether the application closes the connection: what it sent before is
// read and passed over until the end of the stream (bounded).
bool closedAfterAll(Peer& peer, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  char buffer[65536];
  while (Clock::now() < deadline) {
    pollfd entry{peer.fd(), POLLIN, 0};
    if (::poll(&entry, 1, 100) <= 0) continue;
    ssize_t n = ::recv(peer.fd(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
  }
  return false;
}

// Says hello and takes the answer (a ping, then the pause state).
void greet(Peer& peer, const std::string& profile) {
  ASSERT_TRUE(peer.connected());
  ASSERT_TRUE(peer.send(hello(profile)));
  ASSERT_TRUE(e2e::commandOfType(peer, "resume"));
}

class AppRobustnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
    app.save(e2e::homeWithTab(tabId, "Saved title", tabUrl));
    app.start();
    ASSERT_TRUE(app.listening()) << app.logText();
    started = Clock::now();
  }

  // Ends the application and reads back what it saved.
  sidebar::SavedState endAndLoad() {
    std::optional<int> status = app.terminate();
    EXPECT_TRUE(status) << "still running after SIGTERM";
    if (status) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
    std::optional<sidebar::SavedState> saved = app.saved();
    EXPECT_TRUE(saved);
    return saved.value_or(sidebar::SavedState{});
  }

  AppRun app;
  Clock::time_point started;
};

TEST_F(AppRobustnessTest, AHostFloodingTenThousandEventsASecondLeavesTheApplicationAnsweringAndPinging) {
  Peer flood(app.socket().string());
  greet(flood, flooder);
  Peer watcher(app.socket().string());
  greet(watcher, bystander);
  ASSERT_TRUE(flood.send(json{{"type", "live"}, {"key", tabId}}.dump()));

  // 100 events every 10 ms: titles that change with every event, so that
  // each one changes the sidebar.
  std::atomic<long> sent{0};
  std::atomic<bool> failed{false};
  const double seconds = floodSeconds();
  std::thread flooding([&] {
    auto next = Clock::now();
    const auto end = next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
      std::string batch;
      for (int i = 0; i < 100; ++i) {
        batch += testsupport::frame(json{{"type", "updated"}, {"key", tabId}, {"url", tabUrl},
                                         {"title", "Title " + std::to_string(sent + i)}, {"loading", false}}
                                        .dump());
      }
      if (!flood.sendRaw(batch)) {
        failed = true;
        return;
      }
      sent += 100;
      next += 10ms;
      std::this_thread::sleep_until(next);
    }
  });

  // Halfway through, a new host is answered within a second or two.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
  Peer late(app.socket().string());
  ASSERT_TRUE(late.connected());
  auto asked = Clock::now();
  ASSERT_TRUE(late.send(hello(latecomer)));
  std::optional<json> answer = e2e::nextCommand(late, false, 3s);
  auto answeredIn = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
  flooding.join();
  ASSERT_TRUE(answer) << "no answer within 3 s during the flood; " << sent << " events sent";
  EXPECT_EQ(answer->value("type", ""), "ping");
  EXPECT_FALSE(failed) << "the application stopped reading the flood";
  // A flood ran throughout. Not all of it: on a busy machine the application
  // reads a flooding host at the pace it can (its events wait their turn),
  // and the host then waits on the socket, as a real one does.
  EXPECT_GE(sent.load(), static_cast<long>(seconds * 10'000 * 0.5)) << "the flood ran throughout";
  RecordProperty("latecomer_answered_ms", static_cast<int>(answeredIn.count()));

  // The 20-second ping still comes, on time.
  std::optional<json> ping = e2e::commandOfType(watcher, "ping", std::chrono::duration_cast<testsupport::Duration>(
                                                                       started + 25s - Clock::now()));
  EXPECT_TRUE(ping) << "no ping 25 s after the start";

  // The last title the browser reported is what is saved, half a second
  // after the application caught up.
  ASSERT_TRUE(flood.send(json{{"type", "updated"}, {"key", tabId}, {"url", tabUrl}, {"title", "Settled"}}.dump()));
  EXPECT_TRUE(testsupport::waitUntil([&] { return app.savedTitle(tabId) == "Settled"; }, {}, 20s))
      << app.savedTitle(tabId);
  sidebar::SavedState saved = endAndLoad();
  const sidebar::Node* tab = e2e::findTab(saved, tabId);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->title, "Settled");
}

TEST_F(AppRobustnessTest, AHostThatNeverReadsIsDroppedAndOthersAreStillAnswered) {
  Peer deaf(app.socket().string());
  ASSERT_TRUE(deaf.send(hello(flooder)));
  // Each page the browser opened by itself is adopted and sent its place:
  // far more than the socket holds, and the host reads none of it. The
  // application reads the host only as fast as it handles its events, so it
  // may drop the host before the host has written them all.
  constexpr int pages = 4000;
  std::string batch;
  for (int i = 0; i < pages; ++i) {
    batch += testsupport::frame(json{{"type", "adopted"}, {"key", "popup-" + std::to_string(i)},
                                     {"url", "https://example.org/" + std::to_string(i)}, {"title", "Popup"}}
                                    .dump());
  }
  // Its writing gives up after 20 s at the latest.
  timeval patience{20, 0};
  ::setsockopt(deaf.fd(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  std::thread writing([&] { deaf.sendRaw(batch); });

  Peer other(app.socket().string());
  greet(other, bystander);
  writing.join();  // only then does the host look at what it was sent
  EXPECT_TRUE(closedAfterAll(deaf, 20s)) << "the host that never reads was kept";
  Peer late(app.socket().string());
  greet(late, latecomer);

  sidebar::SavedState saved = endAndLoad();
  EXPECT_NE(e2e::findTab(saved, tabId), nullptr);
  EXPECT_NE(e2e::findTab(saved, "popup-0"), nullptr);
  // What it sent until it was dropped is kept, in full: no page is missing
  // before the last one kept.
  int kept = 0;
  while (kept < pages && e2e::findTab(saved, "popup-" + std::to_string(kept)) != nullptr) ++kept;
  for (int i = kept; i < pages; ++i)
    EXPECT_EQ(e2e::findTab(saved, "popup-" + std::to_string(i)), nullptr) << "popup-" << i << " after a gap";
  RecordProperty("pages_kept", kept);
}

TEST_F(AppRobustnessTest, EventsWithUnusableKeysOrIdentitiesAreIgnoredAndEachKindIsLoggedOnce) {
  Peer bad(app.socket().string());
  ASSERT_TRUE(bad.connected());
  std::string batch;
  for (int i = 0; i < 500; ++i) {
    // A page key far too long, and one with a control character.
    batch += testsupport::frame(json{{"type", "closed"}, {"key", std::string(300, 'k')}}.dump());
    batch += testsupport::frame(json{{"type", "focused"}, {"key", "tab\n" + std::to_string(i)}}.dump());
    // Identities that are no lower-case UUID.
    batch += testsupport::frame(hello("NOT-A-UUID-" + std::to_string(i)));
    batch += testsupport::frame(hello("3F1C2B9A-6D4E-4A7B-8C5D-0E1F2A3B4C5D"));
    // Unknown types, unknown fields, pages nobody knows, bodies that are no JSON.
    batch += testsupport::frame(R"({"type":"teleported","key":"x"})");
    batch += testsupport::frame(json{{"type", "updated"}, {"key", "nobody-" + std::to_string(i)},
                                     {"title", "Who"}, {"extra", {{"nested", true}}}}
                                    .dump());
    batch += testsupport::frame(json{{"type", "closed"}, {"key", "nobody-" + std::to_string(i)}}.dump());
    batch += testsupport::frame(json{{"type", "moved"}, {"key", tabId}, {"bounds", "everywhere"}}.dump());
    batch += testsupport::frame("{not json");
  }
  ASSERT_TRUE(bad.sendRaw(batch));
  // The same again from a second connection.
  Peer worse(app.socket().string());
  ASSERT_TRUE(worse.sendRaw(batch));

  // Answered, and after everything above was handled.
  Peer good(app.socket().string());
  greet(good, bystander);
  EXPECT_TRUE(app.running());

  sidebar::SavedState saved = endAndLoad();
  const sidebar::Node* tab = e2e::findTab(saved, tabId);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->title, "Saved title");
  EXPECT_EQ(saved.layout.spaces.size(), 1u);
  EXPECT_EQ(saved.layout.spaces[0].today.size(), 1u) << "no page nobody knows was added";

  std::string log = app.logText();
  EXPECT_EQ(count(log, "unusable page key"), 1u) << log.substr(0, 2000);
  EXPECT_EQ(count(log, "unusable profile"), 1u) << log.substr(0, 2000);
}

}  // namespace

namespace {

// Waits (bounded) until the application's log holds `part`.
bool logShows(e2e::AppRun& app, const std::string& part) {
  auto deadline = Clock::now() + 30s;
  while (Clock::now() < deadline) {
    if (app.logText().find(part) != std::string::npos) return true;
    if (!app.running()) return false;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// A key that cannot be read at start is no damaged state: the application
// starts without it, leaves the files alone, and loads them once the key
// reads; what ends up saved is the original state.
TEST(AppKeyTest, AKeyThatCannotBeReadAtStartLeavesTheStateIntact) {
  if (!std::filesystem::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
  AppRun app;
  app.save(e2e::homeWithTab(tabId, "Saved title", tabUrl));
  const auto key = app.data() / "dev.key";
  const auto keptKey = app.data() / "dev.key.kept-by-test";
  std::filesystem::rename(key, keptKey);
  // A folder where the key file should be: unreadable even for root.
  std::filesystem::create_directory(key);
  const std::string stateBytes = testsupport::contentOf(app.data() / "state.bin");

  app.start();
  ASSERT_TRUE(app.listening()) << app.logText();
  ASSERT_TRUE(logShows(app, "couldn't read the storage key")) << app.logText();
  EXPECT_EQ(testsupport::contentOf(app.data() / "state.bin"), stateBytes);

  std::filesystem::remove(key);
  std::filesystem::rename(keptKey, key);
  ASSERT_TRUE(logShows(app, "the storage key reads again")) << app.logText();

  std::optional<int> status = app.terminate();
  ASSERT_TRUE(status) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(app.savedTitle(tabId), "Saved title") << app.logText();
  for (const auto& entry : std::filesystem::directory_iterator(app.data())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("Unreadable-")) << entry.path();
  }
  EXPECT_EQ(app.logText().find("couldn't read the saved Spaces"), std::string::npos) << app.logText();
}

}  // namespace
